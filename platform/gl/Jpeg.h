// JPEG files of in-memory images (libjpeg). Writing goes through a temporary file beside the
// target and a rename, so a failed write never leaves half a picture; reading a malformed file
// answers false with the reason, never a partial image.
#pragma once

#include <filesystem>
#include <string>

#include "platform/mfc/Image.h"

namespace halvory::platform::gl {

// quality 1..100 (clamped). Alpha is dropped.
bool WriteJpeg(const Image& image, const std::filesystem::path& path, int quality,
               std::string& error);
bool ReadJpeg(const std::filesystem::path& path, Image& image, std::string& error);

}  // namespace halvory::platform::gl
