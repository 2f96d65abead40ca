// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Draws Horavel's pictures and icon: the two window backgrounds, the "time is
// up" banner and the clock icon at every size, as a scalable SVG and as the
// Windows .ico bundle.
//
//   QT_QPA_PLATFORM=offscreen draw_assets <assets directory>
//
// Everything is deterministic: the wood and cloth textures come from seeded
// hash noise, so running the tool twice writes identical files.

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QString>
#include <QSvgGenerator>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

// ---------------------------------------------------------------------------
// Noise

std::uint32_t Hash(int x, int y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

// Uniform in [0, 1).
double Random01(int x, int y, std::uint32_t seed) {
    return Hash(x, y, seed) / 4294967296.0;
}

double Smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Smooth value noise in [0, 1).
double ValueNoise(double x, double y, std::uint32_t seed) {
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = Smooth(x - fx), ty = Smooth(y - fy);
    const double a = Random01(ix, iy, seed), b = Random01(ix + 1, iy, seed);
    const double c = Random01(ix, iy + 1, seed), d = Random01(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) * (1.0 - ty) + (c + (d - c) * tx) * ty;
}

// Fractal noise in roughly [-1, 1].
double Fbm(double x, double y, std::uint32_t seed, int octaves) {
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * (ValueNoise(x, y, seed + 101u * static_cast<std::uint32_t>(i)) - 0.5);
        norm += amplitude * 0.5;
        amplitude *= 0.5;
        x *= 2.03;
        y *= 2.03;
    }
    return sum / norm;
}

double Clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

int ToByte(double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// ---------------------------------------------------------------------------
// Textures. Each produces a scalar field that is then shifted to zero mean, so
// that the colour of a textured region averages to exactly its base colour.

struct Rgb {
    double r, g, b;
};

using Field = std::function<double(int x, int y)>;

// Paints `rect` with base + (field - mean) * tint, pixel by pixel.
void PaintField(QImage& image, const QRect& rect, Rgb base, Rgb tint, const Field& field) {
    std::vector<double> values(static_cast<std::size_t>(rect.width()) * rect.height());
    double mean = 0.0;
    std::size_t k = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            values[k] = field(x, y);
            mean += values[k++];
        }
    mean /= static_cast<double>(values.size());
    k = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const double v = values[k++] - mean;
            line[x] = qRgb(ToByte(base.r + v * tint.r), ToByte(base.g + v * tint.g),
                           ToByte(base.b + v * tint.b));
        }
    }
}

// Wood seen along its grain: `across` runs over the growth rings, `along`
// follows the fibres. Larger values are darker.
double WoodGrain(double across, double along, std::uint32_t seed, double ringWidth) {
    // The log's rings wander slowly, so the lines drift and bunch up.
    const double bend = 22.0 * Fbm(across * 0.004, along * 0.0018, seed, 3);
    const double u = across + bend + 2.5 * Fbm(across * 0.03, along * 0.01, seed + 7u, 2);
    const double phase = u / ringWidth + 0.9 * Fbm(u * 0.01, along * 0.0015, seed + 13u, 3);
    const double f = phase - std::floor(phase);
    // Latewood: darkens gradually through the ring, ends in a crisp edge.
    const double late =
        Smooth(Clamp01((f - 0.55) / 0.33)) * (1.0 - Smooth(Clamp01((f - 0.9) / 0.1)));
    const double strength =
        0.45 + 0.55 * ValueNoise(std::floor(phase) * 1.7, along * 0.006, seed + 17u);
    const double fibres = Fbm(across * 1.1, along * 0.02, seed + 23u, 2);
    const double pores =
        Random01(static_cast<int>(across), static_cast<int>(along / 4.0), seed) - 0.5;
    const double broad = Fbm(across * 0.006, along * 0.0025, seed + 31u, 3);
    return 1.1 * late * strength + 0.28 * fibres + 0.12 * pores + 0.55 * broad;
}

// A fine plain weave, like a dark cloth-covered board. `thread` is the
// thread width in pixels.
double Cloth(int x, int y, int thread, std::uint32_t seed) {
    const int i = x / thread, j = y / thread;
    const bool warpOnTop = ((i + j) & 1) != 0;
    // Each thread is rounded: brightest along its middle.
    const double half = thread / 2.0;
    auto profile = [&](int k) { return 1.0 - std::abs((k % thread) + 0.5 - half) / half; };
    double v;
    if (warpOnTop) {
        v = 0.9 * profile(x) + 0.35 * (Random01(i, 0, seed) - 0.5) +
            0.5 * (ValueNoise(i * 0.9, y * 0.06, seed + 1u) - 0.5);
    } else {
        v = 0.9 * profile(y) - 0.1 + 0.35 * (Random01(0, j, seed + 2u) - 0.5) +
            0.5 * (ValueNoise(x * 0.06, j * 0.9, seed + 3u) - 0.5);
    }
    v += 0.35 * (Random01(x, y, seed + 5u) - 0.5);
    v += 0.45 * Fbm(x * 0.015, y * 0.015, seed + 9u, 3);
    return v;
}

// ---------------------------------------------------------------------------
// Text

struct Ink {
    QImage image; // white-on-transparent coverage, premultiplied
    QRect box;    // the inked pixels inside `image`
    QFont font;   // the font it was rendered with
};

// Renders `text` with hinting and measures the pixels it actually inks.
Ink RenderInk(const QString& text, const QFont& font) {
    const QFontMetrics metrics(font);
    const int pad = 4;
    Ink ink;
    ink.font = font;
    ink.image = QImage(metrics.horizontalAdvance(text) + 2 * pad, metrics.height() + 2 * pad,
                       QImage::Format_ARGB32_Premultiplied);
    ink.image.fill(Qt::transparent);
    {
        QPainter p(&ink.image);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(pad, pad + metrics.ascent(), text);
    }
    int left = ink.image.width(), top = ink.image.height(), right = -1, bottom = -1;
    for (int y = 0; y < ink.image.height(); ++y)
        for (int x = 0; x < ink.image.width(); ++x)
            if (qAlpha(ink.image.pixel(x, y)) >= 56) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ink.box = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    return ink;
}

// Small CJK text reads best from the font's hand-tuned bitmaps, which are used
// only when antialiasing is off.
QFont MakeFont(const QString& family, int pixelSize, int weight = QFont::Normal,
               bool antialias = true) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return font;
}

// Finds the largest size at which `text` inks no more than `box`.
Ink FitInk(const QString& text, const QString& family, const QSize& box, int weight,
           bool antialias = true) {
    Ink best;
    for (int px = box.height() + 8; px >= 5; --px) {
        best = RenderInk(text, MakeFont(family, px, weight, antialias));
        if (best.box.width() <= box.width() && best.box.height() <= box.height())
            break;
    }
    return best;
}

// Draws `ink` tinted `colour` with its inked pixels centred in `box`; an
// optional soft shadow sits `shadowDy` pixels below it.
void DrawInk(QPainter& p, const Ink& ink, const QRect& box, const QColor& colour,
             QColor shadow = QColor(), int shadowDy = 1) {
    const int dx = box.left() + (box.width() - ink.box.width()) / 2 - ink.box.left();
    const int dy = box.top() + (box.height() - ink.box.height() + 1) / 2 - ink.box.top();
    auto tinted = [&](const QColor& c) {
        QImage img = ink.image;
        QPainter t(&img);
        t.setCompositionMode(QPainter::CompositionMode_SourceIn);
        t.fillRect(img.rect(), c);
        return img;
    };
    if (shadow.isValid())
        p.drawImage(dx, dy + shadowDy, tinted(shadow));
    p.drawImage(dx, dy, tinted(colour));
}

const QString kHei = QStringLiteral("WenQuanYi Micro Hei");

void DrawWord(QPainter& p, const QString& text, const QRect& box, const QColor& colour,
              const QColor& shadow = QColor(), bool antialias = true) {
    const Ink ink = FitInk(text, kHei, box.size(), QFont::Normal, antialias);
    DrawInk(p, ink, box, colour, shadow);
}

// ---------------------------------------------------------------------------
// Output

struct JpegError {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Baseline, 4:4:4 YCbCr with a JFIF header and a restart marker after every
// MCU row, so a damaged stream loses at most one row of blocks.
bool WriteJpeg(const QImage& source, const QString& path, int quality = 92) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    jpeg_compress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = JpegErrorExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::fclose(file);
        std::fprintf(stderr, "libjpeg: %s (%s)\n", err.message, qPrintable(path));
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = 96;
    cinfo.Y_density = 96;
    cinfo.restart_in_rows = 1;
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    if (std::fclose(file) != 0) {
        std::fprintf(stderr, "cannot finish %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void PutLe16(QByteArray& out, unsigned v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void PutLe32(QByteArray& out, std::uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

// A 32-bit DIB icon entry: BITMAPINFOHEADER (double height), bottom-up
// straight-alpha BGRA, then the 1-bit AND mask (set where fully transparent).
QByteArray IconDib(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    const int maskStride = ((w + 31) / 32) * 4;
    QByteArray out;
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(w));
    PutLe32(out, static_cast<std::uint32_t>(2 * h));
    PutLe16(out, 1);  // planes
    PutLe16(out, 32); // bits per pixel
    PutLe32(out, 0);  // BI_RGB
    PutLe32(out, static_cast<std::uint32_t>(w * h * 4 + maskStride * h));
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe32(out, 0);
    PutLe32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out.append(static_cast<char>(qBlue(line[x])));
            out.append(static_cast<char>(qGreen(line[x])));
            out.append(static_cast<char>(qRed(line[x])));
            out.append(static_cast<char>(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

bool WriteIco(const std::vector<QImage>& images, const QString& path) {
    QByteArray out;
    PutLe16(out, 0); // reserved
    PutLe16(out, 1); // icon
    PutLe16(out, static_cast<unsigned>(images.size()));
    std::vector<QByteArray> bodies;
    for (const QImage& image : images)
        bodies.push_back(IconDib(image));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.append(static_cast<char>(images[i].width() >= 256 ? 0 : images[i].width()));
        out.append(static_cast<char>(images[i].height() >= 256 ? 0 : images[i].height()));
        out.append('\0'); // palette size
        out.append('\0'); // reserved
        PutLe16(out, 1);  // planes
        PutLe16(out, 32); // bits per pixel
        PutLe32(out, static_cast<std::uint32_t>(bodies[i].size()));
        PutLe32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Shared drawing

QPainterPath RoundedRect(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// A full-canvas texture image used as a brush, so textured shapes line up
// with the pixel grid of the canvas they are painted on.
QImage ClothCanvas(const QSize& size, Rgb base, double amplitude, std::uint32_t seed) {
    QImage img(size, QImage::Format_RGB32);
    PaintField(img, img.rect(), base, {amplitude, amplitude, amplitude * 1.05},
               [seed](int x, int y) { return Cloth(x, y, 3, seed); });
    return img;
}

// ---------------------------------------------------------------------------
// The desk window: 201 x 119

QImage DrawDeskBackground() {
    QImage img(201, 119, QImage::Format_RGB32);
    const Rgb band{64, 65, 69};

    // Band with a faint cloth weave and a touch of light from above.
    PaintField(img, QRect(0, 0, 201, 30), band, {1.6, 1.6, 1.7},
               [](int x, int y) { return Cloth(x, y, 2, 11u) + 0.5 * (14.5 - y) / 14.5; });
    for (int x = 0; x < 201; ++x)
        img.setPixel(x, 28, qRgb(42, 43, 46));

    // Wood, grain running across the window.
    PaintField(img, QRect(0, 30, 201, 89), {198, 132, 78}, {8.0, 10.0, 8.5},
               [](int x, int y) { return WoodGrain(y * 1.6, x * 1.0, 41u, 7.5); });

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);

    // A soft shadow cast by the band onto the wood.
    {
        QLinearGradient g(0, 30, 0, 34);
        g.setColorAt(0, QColor(40, 20, 5, 70));
        g.setColorAt(1, QColor(40, 20, 5, 0));
        p.fillRect(QRect(0, 30, 201, 4), g);
    }

    // The notch under the middle of the band, drawn pixel by pixel: at this
    // size a path would only smear.
    {
        auto blend = [&img](int x, int y, double a) {
            const QRgb under = img.pixel(x, y);
            img.setPixel(x, y,
                         qRgb(ToByte(qRed(under) + (64 - qRed(under)) * a),
                              ToByte(qGreen(under) + (65 - qGreen(under)) * a),
                              ToByte(qBlue(under) + (69 - qBlue(under)) * a)));
        };
        for (int x = 98; x <= 101; ++x)
            blend(x, 30, 1.0);
        blend(97, 30, 0.35);
        blend(102, 30, 0.35);
        blend(99, 31, 1.0);
        blend(100, 31, 1.0);
        blend(98, 31, 0.45);
        blend(101, 31, 0.45);
        blend(99, 32, 0.25);
        blend(100, 32, 0.25);
    }

    // Entry boxes: a 1 px near-black frame with softened corners, white inside.
    for (int left : {22, 79, 136}) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(left, 8, 39, 13), QColor(22, 22, 25));
        p.fillRect(QRect(left + 1, 9, 37, 11), Qt::white);
        for (QPoint c :
             {QPoint(left, 8), QPoint(left + 38, 8), QPoint(left, 20), QPoint(left + 38, 20)})
            img.setPixel(c, qRgb(44, 45, 48));
        p.setRenderHint(QPainter::Antialiasing, true);
    }

    // Unit words.
    const QColor shadow(24, 24, 27, 110);
    DrawWord(p, QStringLiteral("时"), QRect(64, 9, 10, 11), Qt::white, shadow, false);
    DrawWord(p, QStringLiteral("分"), QRect(121, 9, 10, 11), Qt::white, shadow, false);
    DrawWord(p, QStringLiteral("秒"), QRect(175, 9, 11, 11), Qt::white, shadow, false);

    // Digit tiles, in three pairs.
    for (int left : {9, 36, 73, 100, 137, 164}) {
        const QRectF r(left, 42, 25, 37);
        p.fillPath(RoundedRect(r.translated(0, 0.9), 3.0), QColor(236, 192, 146, 150));
        p.fillPath(RoundedRect(r.adjusted(-0.4, -0.6, 0.4, 0), 3.2), QColor(90, 48, 18, 60));
        QLinearGradient g(0, 42, 0, 79);
        g.setColorAt(0, QColor(57, 58, 62));
        g.setColorAt(1, QColor(48, 49, 53));
        p.fillPath(RoundedRect(r, 3.0), g);
    }

    // Colon dots, set into the wood.
    for (double cx : {67.0, 130.5})
        for (double cy : {53.0, 68.0}) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(236, 192, 146, 150));
            p.drawEllipse(QPointF(cx, cy + 0.8), 3.2, 3.1);
            p.setBrush(QColor(52, 57, 64));
            p.drawEllipse(QPointF(cx, cy), 3.2, 3.1);
        }
    return img;
}

// The banner shown over the wood when a run ends: 125 x 25.
QImage DrawDeskBanner() {
    QImage img(125, 25, QImage::Format_RGB32);
    PaintField(img, img.rect(), {198, 132, 78}, {8.0, 10.0, 8.5},
               [](int x, int y) { return WoodGrain((y + 55) * 1.6, x + 38.0, 41u, 7.5); });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);

    const QRectF band(1.5, 1.5, 122, 22);
    // Drop shadow onto the wood.
    p.fillPath(RoundedRect(band.translated(0, 1.2), 6.5), QColor(70, 30, 5, 90));
    // Dark rim, then the body with a warm top-to-bottom gradient.
    p.fillPath(RoundedRect(band, 6.5), QColor(128, 24, 14));
    QLinearGradient body(0, band.top(), 0, band.bottom());
    body.setColorAt(0.0, QColor(240, 106, 52));
    body.setColorAt(0.5, QColor(218, 62, 36));
    body.setColorAt(1.0, QColor(184, 36, 24));
    p.fillPath(RoundedRect(band.adjusted(1, 1, -1, -1), 5.5), body);
    // A gloss along the top half.
    QLinearGradient gloss(0, band.top() + 1, 0, band.center().y());
    gloss.setColorAt(0, QColor(255, 236, 200, 90));
    gloss.setColorAt(1, QColor(255, 236, 200, 0));
    p.fillPath(RoundedRect(band.adjusted(2, 1.5, -2, -band.height() / 2), 4.5), gloss);

    // The words and the exclamation mark are set apart by hand: the font's
    // own spacing leaves the mark crowding the last character.
    const Ink words = FitInk(QStringLiteral("时间到"), kHei, QSize(80, 15), QFont::Bold);
    const Ink bang = RenderInk(QStringLiteral("!"), words.font);
    const int gap = 4;
    const int width = words.box.width() + gap + bang.box.width();
    const int left = (125 - width) / 2;
    const QRect wordsBox(left, 5 + (15 - words.box.height() + 1) / 2, words.box.width(),
                         words.box.height());
    const QRect bangBox(wordsBox.right() + 1 + gap, wordsBox.bottom() - bang.box.height(),
                        bang.box.width(), bang.box.height());
    const QColor shade(110, 16, 8, 170);
    DrawInk(p, words, wordsBox, Qt::white, shade);
    DrawInk(p, bang, bangBox, Qt::white, shade);
    return img;
}

// ---------------------------------------------------------------------------
// The full-screen window: 1024 x 768

QImage DrawScreenBackground() {
    const int W = 1024, H = 768;
    QImage img(W, H, QImage::Format_RGB32);
    const Rgb band{63, 64, 69};

    // Band: fine cloth, lighter towards the top, a darker edge at the bottom.
    PaintField(img, QRect(0, 0, W, 126), band, {4.0, 4.0, 4.2},
               [](int x, int y) { return Cloth(x, y, 3, 5u) + 0.8 * (62.5 - y) / 62.5; });
    for (int y = 126; y < 130; ++y) {
        const int shade[] = {54, 47, 41, 36};
        const int v = shade[y - 126];
        for (int x = 0; x < W; ++x) {
            const double n = (Random01(x, y, 77u) - 0.5) * 2.0;
            img.setPixel(x, y, qRgb(ToByte(v - 1 + n), ToByte(v + n), ToByte(v + 4 + n)));
        }
    }

    // Wood with vertical grain.
    PaintField(img, QRect(0, 130, W, 612), {195, 126, 71}, {11.0, 13.5, 11.0},
               [](int x, int y) { return WoodGrain(x * 1.0, y * 1.0, 97u, 13.0); });

    // Bottom strip: dark red through reddish brown to near black.
    for (int y = 742; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const double t = x / double(W - 1);
            Rgb c;
            if (t < 0.45) {
                const double s = Smooth(t / 0.45);
                c = {111 + (144 - 111) * s, 8 + (69 - 8) * s, 9 + (50 - 9) * s};
            } else {
                const double s = Smooth((t - 0.45) / 0.55);
                c = {144 + (34 - 144) * s, 69 + (14 - 69) * s, 50 + (4 - 50) * s};
            }
            // A faint glow near the left, as if from a lamp.
            const double dx = x - 148.0, dy = y - 755.0;
            const double glow = 14.0 * std::exp(-(dx * dx + dy * dy) / (2 * 9.0 * 9.0));
            const double lift = (y == 742) ? 10.0 : (y == 743 ? 5.0 : 0.0);
            const double fall = -5.0 * ((y - 742) / 25.0 - 0.5);
            const double n = (Random01(x, y, 131u) - 0.5) * 2.0;
            line[x] = qRgb(ToByte(c.r + glow + lift + fall + n),
                           ToByte(c.g + glow * 0.75 + lift * 0.6 + fall + n),
                           ToByte(c.b + glow * 0.6 + lift * 0.4 + fall + n));
        }
    }

    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Shadows on the wood: under the band and above the strip.
    {
        QLinearGradient g(0, 130, 0, 142);
        g.setColorAt(0, QColor(45, 20, 0, 90));
        g.setColorAt(1, QColor(45, 20, 0, 0));
        p.fillRect(QRect(0, 130, W, 12), g);
        QLinearGradient b(0, 734, 0, 742);
        b.setColorAt(0, QColor(45, 20, 0, 0));
        b.setColorAt(1, QColor(45, 20, 0, 55));
        p.fillRect(QRect(0, 734, W, 8), b);
    }

    // The notch: a tab of the band pointing down, edged like the band.
    {
        QPainterPath tri;
        tri.moveTo(494.5, 129.5);
        tri.lineTo(514.5, 129.5);
        tri.lineTo(504.5, 139.2);
        tri.closeSubpath();
        p.fillPath(tri, QColor(40, 41, 45));
        QPainterPath inner;
        inner.moveTo(497.0, 129.0);
        inner.lineTo(512.0, 129.0);
        inner.lineTo(504.5, 136.4);
        inner.closeSubpath();
        p.fillPath(inner, QColor(58, 59, 64));
    }

    // Entry boxes.
    struct Box {
        int left, right, whiteLeft, whiteRight;
    };
    for (const Box& b :
         {Box{150, 325, 158, 320}, Box{409, 583, 416, 580}, Box{667, 842, 674, 837}}) {
        const QRectF outer(b.left, 38, b.right - b.left + 1, 56);
        p.fillPath(RoundedRect(outer.translated(0, 1.0), 7.0), QColor(255, 255, 255, 22));
        p.fillPath(RoundedRect(outer, 7.0), QColor(16, 16, 18));
        const QRectF inner = outer.adjusted(3, 3, -3, -3);
        const QPainterPath innerPath = RoundedRect(inner, 4.5);
        p.fillPath(innerPath, Qt::white);
        p.save();
        p.setClipPath(innerPath);
        QLinearGradient top(0, inner.top(), 0, 43);
        top.setColorAt(0, QColor(0, 0, 0, 70));
        top.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(inner.left(), inner.top(), inner.width(), 43 - inner.top()), top);
        QLinearGradient left(inner.left(), 0, b.whiteLeft, 0);
        left.setColorAt(0, QColor(0, 0, 0, 36));
        left.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(inner.left(), 43, b.whiteLeft - inner.left(), inner.bottom() - 43), left);
        p.restore();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(QPoint(b.whiteLeft, 43), QPoint(b.whiteRight, 88)), Qt::white);
        p.setRenderHint(QPainter::Antialiasing, true);
    }

    // Unit words.
    const QColor shadow(16, 16, 18, 150);
    DrawWord(p, QStringLiteral("小时"), QRect(338, 57, 45, 21), Qt::white, shadow);
    DrawWord(p, QStringLiteral("分钟"), QRect(596, 57, 44, 21), Qt::white, shadow);
    DrawWord(p, QStringLiteral("秒"), QRect(854, 57, 21, 21), Qt::white, shadow);

    // Digit tiles: the band's cloth, rounded, with a light lower lip.
    const QImage tileCloth = ClothCanvas(img.size(), {51, 52, 56}, 4.0, 5u);
    for (auto [left, right] : {std::pair{96, 205}, std::pair{218, 328}, std::pair{386, 496},
                               std::pair{509, 619}, std::pair{677, 787}, std::pair{801, 910}}) {
        const QRectF r(left, 298, right - left + 1, 155);
        p.fillPath(RoundedRect(r.adjusted(-1.5, -1.5, 1.5, 0), 11.5), QColor(70, 34, 8, 55));
        p.fillPath(RoundedRect(r.translated(0, 1.6), 10.0), QColor(240, 196, 150, 190));
        p.fillPath(RoundedRect(r, 10.0), QBrush(tileCloth));
        QLinearGradient sheen(0, r.top(), 0, r.bottom());
        sheen.setColorAt(0.0, QColor(255, 255, 255, 12));
        sheen.setColorAt(0.5, QColor(255, 255, 255, 0));
        sheen.setColorAt(1.0, QColor(0, 0, 0, 14));
        p.fillPath(RoundedRect(r, 10.0), sheen);
    }

    // Colon dots, set into the wood with a light lower rim.
    for (QPointF c : {QPointF(356.5, 342.5), QPointF(356.5, 406.5), QPointF(647.5, 342.5),
                      QPointF(647.5, 406.5)}) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 34, 8, 60));
        p.drawEllipse(c + QPointF(0, -0.8), 14.0, 14.0);
        p.setBrush(QColor(242, 200, 156, 210));
        p.drawEllipse(c + QPointF(0, 1.4), 13.0, 13.0);
        QRadialGradient g(c + QPointF(0, 5), 17.0);
        g.setColorAt(0.0, QColor(62, 67, 74));
        g.setColorAt(1.0, QColor(44, 48, 54));
        p.setBrush(g);
        p.drawEllipse(c, 13.0, 13.0);
    }
    return img;
}

// ---------------------------------------------------------------------------
// The icon: a purple rounded square with a white clock face showing three.

// Paints the icon `size` pixels square. Bitmaps take the numerals from hinted
// glyph images, crisp at their pixel size; `outlines` draws them as filled
// glyph outlines instead, so that a vector output scales.
void PaintIcon(QPainter& p, int size, bool outlines) {
    const double s = size;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    const double margin = std::max(1.0, std::round(s / 32.0));
    const QRectF square(margin, margin, s - 2 * margin, s - 2 * margin);
    const double radius = s * 0.2;

    // Tile: deep violet, lighter at the top left, with a crisp darker rim.
    p.fillPath(RoundedRect(square, radius), QColor(58, 26, 110));
    QLinearGradient tile(square.topLeft(), square.bottomRight());
    tile.setColorAt(0.0, QColor(166, 118, 236));
    tile.setColorAt(1.0, QColor(96, 52, 176));
    const double rim = std::max(0.8, s / 80.0);
    p.fillPath(RoundedRect(square.adjusted(rim, rim, -rim, -rim), radius - rim), tile);
    QLinearGradient gloss(0, square.top(), 0, square.center().y());
    gloss.setColorAt(0.0, QColor(255, 255, 255, 50));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillPath(RoundedRect(square.adjusted(rim, rim, -rim, -rim), radius - rim), gloss);

    // Face.
    const QPointF c(s / 2, s / 2);
    const double R = s * (size == 64 ? 0.385 : (size <= 32 ? 0.36 : 0.37));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 10, 80, 90));
    p.drawEllipse(c + QPointF(0, s / 48.0), R + s / 96.0, R + s / 96.0);
    QRadialGradient face(c + QPointF(-R * 0.3, -R * 0.35), R * 1.5);
    face.setColorAt(0.0, Qt::white);
    face.setColorAt(0.7, QColor(250, 248, 253));
    face.setColorAt(1.0, QColor(226, 220, 238));
    p.setBrush(face);
    p.drawEllipse(c, R, R);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(206, 196, 226), std::max(0.8, s / 64.0)));
    p.drawEllipse(c, R - std::max(0.4, s / 128.0), R - std::max(0.4, s / 128.0));

    const QColor ink(46, 38, 66);
    if (size >= 64) {
        // Numerals 1 to 12.
        // A narrow face keeps 10, 11 and 12 apart on the smallest dial.
        const QFont font = size < 96
                               ? MakeFont(QStringLiteral("Nimbus Sans Narrow"), 8, QFont::Bold)
                               : MakeFont(QStringLiteral("DejaVu Sans"),
                                          static_cast<int>(std::lround(R * 0.25)), QFont::Bold);
        const double ring = R * (size < 96 ? 0.75 : 0.77);
        for (int h = 1; h <= 12; ++h) {
            const double a = h * std::numbers::pi / 6.0;
            const QPointF at = c + QPointF(ring * std::sin(a), -ring * std::cos(a));
            const QString text = QString::number(h);
            if (outlines) {
                QPainterPath glyph;
                glyph.addText(0, 0, font, text);
                p.fillPath(glyph.translated(at - glyph.boundingRect().center()), ink);
                continue;
            }
            const Ink glyph = RenderInk(text, font);
            const QPointF topLeft = at - QPointF(glyph.box.width() / 2.0, glyph.box.height() / 2.0);
            const int dx = static_cast<int>(std::lround(topLeft.x())) - glyph.box.left();
            const int dy = static_cast<int>(std::lround(topLeft.y())) - glyph.box.top();
            QImage tinted = glyph.image;
            {
                QPainter t(&tinted);
                t.setCompositionMode(QPainter::CompositionMode_SourceIn);
                t.fillRect(tinted.rect(), ink);
            }
            p.drawImage(dx, dy, tinted);
        }
    } else {
        // Small sizes: ticks, heavier at the quarters.
        for (int h = 0; h < 12; ++h) {
            const double a = h * std::numbers::pi / 6.0;
            const bool quarter = h % 3 == 0;
            const double outerR = std::round(R * 0.84);
            const double innerR = std::round(quarter ? R * 0.58 : R * 0.70);
            if (!quarter && size < 20)
                continue; // a one-pixel tick there is only noise
            const QPointF d(std::sin(a), -std::cos(a));
            p.setPen(QPen(quarter ? ink : QColor(120, 108, 150),
                          quarter ? 2.0 : (size >= 48 ? 1.5 : 1.2), Qt::SolidLine, Qt::FlatCap));
            if (quarter && (h == 0 || h == 3))
                continue; // the hands cover twelve and three
            p.drawLine(c + d * innerR, c + d * outerR);
        }
    }

    // Hands: the minute hand up to twelve, the hour hand out to three.
    // Even widths about the whole-pixel centre keep the edges crisp.
    const double heavy = std::max(1.0, std::floor(s / 128.0));
    const double minuteW = (size >= 96 ? 4.0 : 2.0) * heavy;
    const double hourW = (size >= 96 ? 6.0 : (size >= 48 ? 4.0 : 2.0)) * heavy;
    const bool tiny = size <= 48;
    p.setPen(QPen(ink, minuteW, Qt::SolidLine, tiny ? Qt::FlatCap : Qt::RoundCap));
    p.drawLine(c, c + QPointF(0, -std::round(R * (tiny ? 0.80 : 0.50))));
    p.setPen(QPen(ink, hourW, Qt::SolidLine, tiny ? Qt::FlatCap : Qt::RoundCap));
    p.drawLine(c, c + QPointF(std::round(R * (tiny ? 0.62 : 0.40)), 0));

    // Red centre.
    // Below 32 pixels a fixed dot would hide the hands' roots.
    const double dot = size < 32 ? s / 16.0 : std::max(1.6, s * 0.045);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 20, 20));
    p.drawEllipse(c, dot + std::max(0.5, s / 128.0), dot + std::max(0.5, s / 128.0));
    p.setBrush(QColor(232, 48, 40));
    p.drawEllipse(c, dot, dot);
}

QImage DrawIcon(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintIcon(p, size, false);
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

// The scalable icon: the largest bitmap's drawing, in SVG.
bool WriteSvgIcon(int size, const QString& path) {
    QBuffer svg;
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(QSize(size, size));
    generator.setViewBox(QRect(0, 0, size, size));
    generator.setResolution(96);
    generator.setTitle(QStringLiteral("Horavel"));
    generator.setDescription(QStringLiteral("A white clock face on a purple rounded square"));
    QPainter p;
    if (!p.begin(&generator)) {
        std::fprintf(stderr, "cannot draw %s\n", qPrintable(path));
        return false;
    }
    PaintIcon(p, size, true);
    p.end();
    // The generator gives the size in millimetres; icon themes expect pixels.
    QString text = QString::fromUtf8(svg.data());
    text.replace(QRegularExpression(QStringLiteral(R"(width="[0-9.]+mm" height="[0-9.]+mm")")),
                 QStringLiteral(R"(width="%1" height="%1")").arg(size));
    const QByteArray bytes = text.toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_assets <assets directory>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() || !out.mkpath(QStringLiteral("icons"))) {
        std::fprintf(stderr, "no such directory: %s\n", argv[1]);
        return 2;
    }
    if (!QFontDatabase::families().contains(kHei)) {
        std::fprintf(stderr, "the %s font is needed for the Chinese words\n", qPrintable(kHei));
        return 1;
    }

    bool ok = WriteJpeg(DrawDeskBackground(), out.filePath(QStringLiteral("desk_background.jpg")));
    ok = WriteJpeg(DrawDeskBanner(), out.filePath(QStringLiteral("desk_banner.jpg"))) && ok;
    ok = WriteJpeg(DrawScreenBackground(), out.filePath(QStringLiteral("screen_background.jpg"))) &&
         ok;

    // Every size a desktop's icon theme asks for; the programs' own icon (and
    // the .ico) holds the five from 32 to 128.
    std::vector<QImage> icons;
    for (int size : {256, 128, 96, 64, 48, 32, 24, 22, 16}) {
        const QImage icon = DrawIcon(size);
        const QString name = QStringLiteral("icons/horavel_%1.png").arg(size);
        if (!icon.save(out.filePath(name), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            ok = false;
        }
        if (size >= 32 && size <= 128)
            icons.push_back(icon);
    }
    ok = WriteIco(icons, out.filePath(QStringLiteral("horavel.ico"))) && ok;
    ok = WriteSvgIcon(256, out.filePath(QStringLiteral("icons/horavel.svg"))) && ok;
    return ok ? 0 : 1;
}
