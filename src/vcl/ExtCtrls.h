// The bevel: a drawn rule.
#pragma once

#include <string>

#include "vcl/Controls.h"

namespace lindavar {

// A bevel adds one stored shape to the base control; SetShape only stores it and, unlike
// SetCaption, notifies no peer.
enum class TBevelShape { bsBox, bsBottomLine };

class TBevel : public TControl {
 public:
  explicit TBevel(std::string name) : TControl(ControlKind::kBevel, std::move(name)) {}
  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape shape) { shape_ = shape; }

 private:
  TBevelShape shape_ = TBevelShape::bsBox;
};

}  // namespace lindavar
