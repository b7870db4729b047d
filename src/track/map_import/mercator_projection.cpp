/*
 * Maps degrees to metres and back, one axis at a time: easting depends on longitude alone and
 * northing on latitude alone. The forward northing has a closed formula, while the way back has to
 * be iterated.
 */
#include "track/map_import/mercator_projection.hpp"

#include <algorithm>
#include <cmath>

namespace Kelvaro::Roadvex {

const double MercatorProjection::ECCENT = std::sqrt(1.0 - RATIO * RATIO);
// Reads ECCENT, so it must stay below it: dynamic initialisation within one source file follows
// the order of definition.
const double MercatorProjection::COM = 0.5 * MercatorProjection::ECCENT;

double MercatorProjection::lonToX(double lon) { return R_MAJOR * DegToRad(lon); }

double MercatorProjection::latToY(double lat) {
  lat = std::clamp(lat, -MAX_LAT, MAX_LAT);
  double phi = DegToRad(lat);
  double con = ECCENT * std::sin(phi);
  con = std::pow((1.0 - con) / (1.0 + con), COM);
  double ts = std::tan(0.5 * (PI_2 - phi)) / con;
  return -R_MAJOR * std::log(ts);
}

double MercatorProjection::xToLon(double x) { return RadToDeg(x) / R_MAJOR; }

double MercatorProjection::yToLat(double y) {
  double ts = std::exp(-y / R_MAJOR);
  double phi = PI_2 - 2.0 * std::atan(ts);
  double dphi = 1.0;
  // Each round refines phi from the last estimate and stops once the correction is at most 1e-9
  // radians, about 6 mm on the ground, or after 15 rounds.
  for (int i = 0; std::fabs(dphi) > 0.000000001 && i < 15; ++i) {
    double con = ECCENT * std::sin(phi);
    dphi = PI_2 - 2.0 * std::atan(ts * std::pow((1.0 - con) / (1.0 + con), COM)) - phi;
    phi += dphi;
  }
  return RadToDeg(phi);
}

double MercatorProjection::scaleFactor(double lat) {
  const double phi = DegToRad(std::clamp(lat, -MAX_LAT, MAX_LAT));
  const double s = ECCENT * std::sin(phi);
  return std::sqrt(1.0 - s * s) / std::cos(phi);
}

std::pair<double, double> MercatorProjection::toPixel(double lon, double lat) { return {lonToX(lon), latToY(lat)}; }

std::pair<double, double> MercatorProjection::toGeoCoord(double x, double y) { return {xToLon(x), yToLat(y)}; }

}  // namespace Kelvaro::Roadvex
