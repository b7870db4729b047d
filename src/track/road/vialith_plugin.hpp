#pragma once
// Base of road-building extensions: components that generate content for a road and clear it.
#include "platform/core/component.hpp"

namespace Kelvaro::Roadvex {

class Vialith;

class VialithPlugin : public roadvex::platform::Component {
 public:
  virtual void Generate(Vialith& road) = 0;
  virtual void Clear(Vialith& road) = 0;
};

}  // namespace Kelvaro::Roadvex
