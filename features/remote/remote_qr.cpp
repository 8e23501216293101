/*
 * Encodes a text with libqrencode and copies its modules out.
 */
#include "features/remote/remote_qr.h"

#include <qrencode.h>

QrModules MakeQrModules(const std::string& text) {
  QrModules out;
  QRcode* code = QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M);
  if (code == nullptr) return out;
  out.size = code->width;
  out.dark.resize(static_cast<std::size_t>(code->width) * static_cast<std::size_t>(code->width));
  // The low bit of a libqrencode byte is the module's colour, 1 for dark.
  for (std::size_t i = 0; i < out.dark.size(); ++i) out.dark[i] = (code->data[i] & 1) != 0;
  QRcode_free(code);
  return out;
}
