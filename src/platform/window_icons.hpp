#pragma once
// The application icon in the sizes windows use, carried inside the
// executable as PNG files.
#include <cstddef>
#include <span>

namespace platform {

struct WindowIconPng {
  int size;  // width and height in pixels
  const unsigned char* bytes;
  std::size_t length;
};

std::span<const WindowIconPng> window_icon_pngs();

// Makes every window of the application show the icon (title bars, task
// switchers), in all the sizes it is carried in.
void set_default_window_icons();

}  // namespace platform
