// JPEG files through libjpeg. libjpeg reports errors by calling a function that must not return;
// ours jumps back to the decoder, which then frees the decompressor. Corrupt-data warnings are
// errors too, so that a damaged or truncated file is refused rather than shown half grey.
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

#include "platform/gfx/ImageDecoders.h"

namespace plat::gfx::detail {
namespace {

// OnError gets only a jpeg_error_mgr pointer and casts it back to JpegError, so mgr must stay the
// first member.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The message is formatted into JpegError before the jump, because the setjmp branch in Run
// destroys the decompressor it is built from.
[[noreturn]] void OnError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Levels of zero and above are trace messages and are dropped.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) OnError(cinfo);  // a warning: the data is corrupt
}

// Replaces libjpeg's default, which would print to stderr.
void OnOutput(j_common_ptr) {}

// Everything that lives across the jump is held here, outside the frame that calls setjmp.
struct JpegJob {
  const uint8_t* data;
  size_t size;
  jpeg_decompress_struct cinfo;
  JpegError err;
  std::vector<uint8_t> rgb;
  ImageLevel level;
  // Set only by Run's own checks; null after a failure means that the text is in err.message.
  const char* failure = nullptr;
};

bool Run(JpegJob* job) {
  job->cinfo.err = jpeg_std_error(&job->err.mgr);
  job->err.mgr.error_exit = OnError;
  job->err.mgr.emit_message = OnMessage;
  job->err.mgr.output_message = OnOutput;
  job->err.message[0] = '\0';
  // setjmp gives 0 when first called and 1 when OnError jumps here. It must be armed before
  // jpeg_create_decompress, which can already report an error.
  if (setjmp(job->err.jump)) {
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  jpeg_create_decompress(&job->cinfo);
  jpeg_mem_src(&job->cinfo, const_cast<unsigned char*>(job->data),
               static_cast<unsigned long>(job->size));
  if (jpeg_read_header(&job->cinfo, TRUE) != JPEG_HEADER_OK) {
    job->failure = "JPEG file has no image";
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  // libjpeg has no conversion from these colour spaces to RGB, so they are refused here with a
  // clear message instead of failing in jpeg_start_decompress.
  if (job->cinfo.jpeg_color_space == JCS_CMYK || job->cinfo.jpeg_color_space == JCS_YCCK) {
    job->failure = "JPEG CMYK images are not supported";
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  // Tested before jpeg_start_decompress, so a huge size in the header is refused before libjpeg
  // sets up its working buffers for it.
  if (!SizeAcceptable(job->cinfo.image_width, job->cinfo.image_height)) {
    job->failure = "JPEG image size is out of range";
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  // Must come after jpeg_read_header, which sets a default output space, and before
  // jpeg_start_decompress, which fixes it. Greyscale files are expanded to three channels this way
  // too.
  job->cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&job->cinfo);
  const uint32_t w = job->cinfo.output_width, h = job->cinfo.output_height;
  if (job->cinfo.output_components != 3 || !SizeAcceptable(w, h)) {
    job->failure = "JPEG output format is not supported";
    jpeg_destroy_decompress(&job->cinfo);
    return false;
  }
  // One row of RGB, reused for each scanline. It belongs to the job because longjmp would skip the
  // destructor of a local vector.
  job->rgb.resize(size_t{w} * 3);
  job->level.width = w;
  job->level.height = h;
  job->level.data.resize(size_t{w} * h * 4);
  // jpeg_read_scanlines advances output_scanline itself, so y is taken before the call and the
  // loop has no counter of its own.
  while (job->cinfo.output_scanline < h) {
    const uint32_t y = job->cinfo.output_scanline;
    JSAMPROW row = job->rgb.data();
    if (jpeg_read_scanlines(&job->cinfo, &row, 1) != 1) {
      job->failure = "JPEG file is truncated";
      jpeg_destroy_decompress(&job->cinfo);
      return false;
    }
    // libjpeg delivers red first and the level stores blue first, so bytes 0 and 2 change places;
    // JPEG has no alpha, hence 255.
    uint8_t* dst = &job->level.data[size_t{y} * w * 4];
    for (uint32_t x = 0; x < w; ++x) {
      dst[x * 4 + 0] = job->rgb[x * 3 + 2];
      dst[x * 4 + 1] = job->rgb[x * 3 + 1];
      dst[x * 4 + 2] = job->rgb[x * 3 + 0];
      dst[x * 4 + 3] = 255;
    }
  }
  jpeg_finish_decompress(&job->cinfo);
  jpeg_destroy_decompress(&job->cinfo);
  return true;
}

}  // namespace

bool LooksLikeJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

// Builds the result in a local image and assigns it to out last, so a failed decode leaves the
// caller's image untouched.
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string* error) {
  auto job = std::make_unique<JpegJob>();
  job->data = data;
  job->size = size;
  if (!Run(job.get())) {
    if (error) {
      if (job->failure) {
        *error = job->failure;
      } else {
        *error = std::string("JPEG file is damaged: ") + job->err.message;
      }
    }
    return false;
  }
  DecodedImage img;
  img.fileFormat = kImageFileJpg;
  img.layout = PixelLayout::BGRA8;
  img.hasAlpha = false;
  img.levels.push_back(std::move(job->level));
  out = std::move(img);
  return true;
}

}  // namespace plat::gfx::detail
