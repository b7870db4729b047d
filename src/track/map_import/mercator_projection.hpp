#pragma once
// Ellipsoidal Mercator projection on the WGS 84 ellipsoid: longitude and latitude in degrees to
// easting and northing in metres and back, in double precision.
#include <utility>

namespace Kelvaro::Roadvex {

class MercatorProjection {
 public:
  static constexpr double PI = 3.14159265358979323846;
  static constexpr double R_MAJOR = 6378137.0;
  static constexpr double R_MINOR = 6356752.3142;
  static constexpr double RATIO = R_MINOR / R_MAJOR;
  static const double ECCENT;  // sqrt(1 - RATIO^2)
  static const double COM;     // ECCENT / 2
  static constexpr double DEG2RAD = PI / 180.0;
  static constexpr double RAD2Deg = 180.0 / PI;
  static constexpr double PI_2 = PI / 2.0;
  // Latitudes are clamped to this many degrees either side of the equator (the poles are infinitely far).
  static constexpr double MAX_LAT = 89.5;

  static double lonToX(double lon);
  static double latToY(double lat);
  static double xToLon(double x);
  static double yToLat(double y);
  static std::pair<double, double> toPixel(double lon, double lat);   // (x, y)
  static std::pair<double, double> toGeoCoord(double x, double y);    // (lon, lat)
  // Projected metres per metre on the ground at a latitude (1 at the equator, about 2 at 60°).
  static double scaleFactor(double lat);
  static double DegToRad(double deg) { return deg * DEG2RAD; }
  static double RadToDeg(double rad) { return rad * RAD2Deg; }
};

}  // namespace Kelvaro::Roadvex
