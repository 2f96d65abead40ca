// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "jpeg_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>

#include <jpeglib.h>

namespace horavel::ui {
namespace {

// libjpeg's own error handler exits the process; ours jumps back to the
// decoder, which reports the picture as invalid.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool warned;
};

void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings mean corrupt data (a truncated file, a bad marker): the picture
// would be drawn with gaps, so it counts as invalid.
void OnMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && !errors->warned) {
        errors->warned = true;
        (*info->err->format_message)(info, errors->message);
    }
}

struct Decoder {
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    QImage image;
};

} // namespace

QImage DecodeJpeg(const QByteArray& data) {
    if (data.isEmpty())
        throw EInvalidGraphic("JPEG error: empty picture");

    // Everything the jump may cross lives on the heap, out of the registers
    // that longjmp does not restore.
    const auto decoder = std::make_unique<Decoder>();
    jpeg_decompress_struct* info = &decoder->info;
    info->err = jpeg_std_error(&decoder->errors.base);
    decoder->errors.base.error_exit = OnError;
    decoder->errors.base.emit_message = OnMessage;

    if (setjmp(decoder->errors.jump)) {
        jpeg_destroy_decompress(info);
        throw EInvalidGraphic(std::string("JPEG error: ") + decoder->errors.message);
    }

    jpeg_create_decompress(info);
    jpeg_mem_src(info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(info, TRUE);
    // The pictures are small; anything claiming more is not one of ours. The
    // size is checked from the header, before the decoder sets aside memory
    // for a picture of that size.
    constexpr unsigned long kMaxPixels = 64ul * 1024 * 1024;
    if (static_cast<unsigned long>(info->image_width) * info->image_height > kMaxPixels) {
        jpeg_destroy_decompress(info);
        throw EInvalidGraphic("JPEG error: picture too large");
    }
    // libjpeg-turbo writes 32-bit pixels in QImage's own order with an opaque
    // fourth byte, so the picture needs no second copy to convert it.
    info->out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    info->scale_num = 1;
    info->scale_denom = 1;
    info->dct_method = JDCT_ISLOW;
    info->do_fancy_upsampling = TRUE;
    jpeg_start_decompress(info);

    decoder->image = QImage(static_cast<int>(info->output_width),
                            static_cast<int>(info->output_height), QImage::Format_RGB32);
    if (decoder->image.isNull()) {
        jpeg_destroy_decompress(info);
        throw EInvalidGraphic("JPEG error: picture too large");
    }
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = decoder->image.scanLine(static_cast<int>(info->output_scanline));
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    jpeg_destroy_decompress(info);

    if (decoder->errors.warned)
        throw EInvalidGraphic(std::string("JPEG error: ") + decoder->errors.message);
    return std::move(decoder->image);
}

} // namespace horavel::ui
