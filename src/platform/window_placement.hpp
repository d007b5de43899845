#pragma once
// Where a restored window may open: a stored geometry from another screen
// layout must not leave the window partly or wholly off the screens there
// are now. GTK-free, so that it builds and tests alone.
#include <optional>
#include <vector>

#include "app/desktop.hpp"

namespace platform {

struct Rect {
  app::Position origin;
  app::Size size;
  bool operator==(const Rect&) const = default;
};

struct Placement {
  std::optional<app::Position> position;
  app::Size size;
  bool operator==(const Placement&) const = default;
};

// Fits a window into the work area of the monitor it overlaps most, or of
// the primary monitor (`primary` indexes `work_areas`) when it overlaps none
// or has no position: its size is kept where it fits and shrunk to the area
// where it does not, then it is moved just far enough to lie inside. A window
// without a position keeps letting the platform place it. With no work areas
// the placement is returned as it is.
Placement fit_to_work_areas(const Placement& wanted, const std::vector<Rect>& work_areas, std::size_t primary);

}  // namespace platform
