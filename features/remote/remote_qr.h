// The QR code of the room's address, as modules (libqrencode, level M).
#pragma once

#include <string>
#include <vector>

struct QrModules {
  int size = 0;            // modules per side; 0 when it could not be made
  std::vector<bool> dark;  // size * size, rows top first
  bool Dark(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)]; }
};

QrModules MakeQrModules(const std::string& text);
