#include "platform/gl/Jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

namespace halvory::platform::gl {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps back
// to the call that set the jump buffer, with the library's message kept.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void Quiet(j_common_ptr, int) {}

// Compresses into `out` (allocated by libjpeg; the caller frees it). No C++ object lives in
// this frame, so the long jump of an error skips no destructor.
bool Compress(const std::uint8_t* rgb, int width, int height, int quality, unsigned char** out,
              unsigned long* size, char* message) {
  jpeg_compress_struct info;
  ErrorManager errors;
  // Set once the memory destination holds its first buffer (read after a long jump).
  volatile bool destinationReady = false;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = Quiet;
  if (setjmp(errors.jump)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
    // The memory destination frees its first buffer when it grows and names the live one in
    // `*out` only when it finishes; finishing it here hands the caller the buffer to free
    // rather than one already freed.
    if (destinationReady) (*info.dest->term_destination)(&info);
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  destinationReady = true;
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + size_t(info.next_scanline) * size_t(width) * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// Decompresses into `rgb` (malloc'ed, the caller frees it) with the picture's size.
bool Decompress(const unsigned char* data, unsigned long size, std::uint8_t** rgb, int* width,
                int* height, char* message) {
  jpeg_decompress_struct info;
  ErrorManager errors;
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = ErrorExit;
  errors.base.emit_message = Quiet;
  *rgb = nullptr;
  if (setjmp(errors.jump)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
    std::free(*rgb);
    *rgb = nullptr;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, size);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  if (info.image_width == 0 || info.image_height == 0 || info.image_width > JDIMENSION(Image::kMaxSide) ||
      info.image_height > JDIMENSION(Image::kMaxSide)) {
    std::snprintf(message, JMSG_LENGTH_MAX, "picture size %u x %u is not accepted",
                  unsigned(info.image_width), unsigned(info.image_height));
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_start_decompress(&info);
  *width = int(info.output_width);
  *height = int(info.output_height);
  *rgb = static_cast<std::uint8_t*>(std::malloc(size_t(*width) * size_t(*height) * 3));
  if (!*rgb) {
    std::snprintf(message, JMSG_LENGTH_MAX, "out of memory");
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = *rgb + size_t(info.output_scanline) * size_t(*width) * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

bool WriteJpeg(const Image& image, const std::filesystem::path& path, int quality,
               std::string& error) {
  if (image.Empty()) return (error = "an empty image cannot be written", false);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(size_t(image.Width()) * size_t(image.Height()) * 3);
  const auto& bytes = image.Bytes();
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) rgb.insert(rgb.end(), {bytes[i], bytes[i + 1], bytes[i + 2]});
  unsigned char* data = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  if (!Compress(rgb.data(), image.Width(), image.Height(), std::clamp(quality, 1, 100), &data, &size,
                message)) {
    std::free(data);
    return (error = path.string() + ": " + message, false);
  }
  // Beside the target first, then renamed over it: no half picture on a failure.
  std::filesystem::path temp = path;
  temp += ".part";
  bool written = false;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
      out.close();
      written = bool(out);
    }
  }
  std::free(data);
  std::error_code ec;
  if (!written) {
    std::filesystem::remove(temp, ec);
    return (error = path.string() + ": cannot write", false);
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return (error = path.string() + ": cannot replace the file", false);
  }
  return true;
}

bool ReadJpeg(const std::filesystem::path& path, Image& image, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return (error = path.string() + ": cannot open", false);
  const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
    return (error = path.string() + ": not a JPEG file", false);
  std::uint8_t* rgb = nullptr;
  int width = 0, height = 0;
  char message[JMSG_LENGTH_MAX] = {};
  if (!Decompress(data.data(), static_cast<unsigned long>(data.size()), &rgb, &width, &height, message))
    return (error = path.string() + ": " + message, false);
  Image picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = rgb + (size_t(y) * size_t(width) + size_t(x)) * 3;
      picture.SetPixel(x, y, Rgba{p[0], p[1], p[2], 255});
    }
  std::free(rgb);
  image = std::move(picture);
  return true;
}

}  // namespace halvory::platform::gl
