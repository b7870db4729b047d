/*
 * Checks MercatorProjection against a separate implementation of the ellipsoidal formula, then at
 * its limits and through its inverse. The reference functions below have no latitude limit, so
 * they are compared only at places within 89.5 degrees of the equator, where the projection does
 * not clamp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "track/map_import/mercator_projection.hpp"

using Kelvaro::Roadvex::MercatorProjection;

namespace {
// Textbook ellipsoidal Mercator on WGS 84 (a, f from the datum definition).
constexpr double kA = 6378137.0;
constexpr double kF = 1.0 / 298.257223563;
// Eccentricity from the flattening, sqrt(2f - f * f), about 0.0818.
const double kE = std::sqrt(2 * kF - kF * kF);
constexpr double kPi = 3.14159265358979323846;

double textbookX(double lonDeg) { return kA * lonDeg * kPi / 180.0; }
double textbookY(double latDeg) {
  double phi = latDeg * kPi / 180.0;
  double es = kE * std::sin(phi);
  // The tangent alone is the formula for a sphere; the power term corrects it for the flattening.
  // At the equator es is 0 and the term is 1.
  return kA * std::log(std::tan(kPi / 4 + phi / 2) * std::pow((1 - es) / (1 + es), kE / 2));
}
}  // namespace

TEST(MercatorProjection, AgreesWithTheTextbookFormulaToAMillimetre) {
  const struct { double lon, lat; } places[] = {
      {0, 0}, {-0.1276, 51.5072}, {151.2093, -33.8688}, {179.9, 80.0}, {-179.9, -89.4}, {10.75, 59.91}, {-70, 1e-7},
  };
  for (const auto& p : places) {
    EXPECT_NEAR(MercatorProjection::lonToX(p.lon), textbookX(p.lon), 1e-3) << p.lon;
    EXPECT_NEAR(MercatorProjection::latToY(p.lat), textbookY(p.lat), 1e-3) << p.lat;
    auto [x, y] = MercatorProjection::toPixel(p.lon, p.lat);
    EXPECT_DOUBLE_EQ(x, MercatorProjection::lonToX(p.lon));
    EXPECT_DOUBLE_EQ(y, MercatorProjection::latToY(p.lat));
  }
}

TEST(MercatorProjection, OriginPolesAndDateLine) {
  EXPECT_EQ(MercatorProjection::lonToX(0), 0.0);
  EXPECT_NEAR(MercatorProjection::latToY(0), 0.0, 1e-9);
  EXPECT_NEAR(MercatorProjection::lonToX(180), 20037508.34, 0.01);
  EXPECT_DOUBLE_EQ(MercatorProjection::lonToX(180), MercatorProjection::PI * 6378137.0);
  // Latitudes past 89.5 degrees are clamped to it, because the formula grows without bound towards
  // the poles.
  EXPECT_EQ(MercatorProjection::latToY(90), MercatorProjection::latToY(89.5));
  EXPECT_EQ(MercatorProjection::latToY(-90), MercatorProjection::latToY(-89.5));
  EXPECT_TRUE(std::isfinite(MercatorProjection::latToY(90)));
  EXPECT_LT(MercatorProjection::latToY(-89.5), 0.0);
}

TEST(MercatorProjection, InverseRoundTrips) {
  // Stops at 89.5 on both sides, since a clamped latitude could not be recovered.
  for (double lat : {51.5, 0.0, -33.87, 72.3, -89.5, 89.5, 1e-6}) {
    double back = MercatorProjection::yToLat(MercatorProjection::latToY(lat));
    // The error is compared in radians; 1e-9 is about 6 mm on the ground.
    EXPECT_LT(std::fabs(back - lat) * MercatorProjection::DEG2RAD, 1e-9) << lat;
  }
  for (double lon : {-179.5, -0.1276, 0.0, 151.2}) EXPECT_NEAR(MercatorProjection::xToLon(MercatorProjection::lonToX(lon)), lon, 1e-12);
  auto [lon, lat] = MercatorProjection::toGeoCoord(MercatorProjection::lonToX(12.5), MercatorProjection::latToY(-41.25));
  EXPECT_NEAR(lon, 12.5, 1e-9);
  EXPECT_NEAR(lat, -41.25, 1e-9);
}
