// Renders an SVG into an Apple icon file (.icns) at every size the Finder and Dock ask for.
// Usage: makeicns IN.svg OUT.icns
//
// An .icns file is "icns" and its total length, then entries of a four-letter type, the entry's
// length (both big-endian, the length counting its 8-byte header) and a PNG.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

struct Entry
{
    const char *type;
    int pixels;
};

// The PNG-carrying types: 16 to 1024 pixels, with the Retina variants.
constexpr Entry entries[] = {
    { "icp4", 16 }, { "icp5", 32 }, { "icp6", 64 }, { "ic07", 128 }, { "ic08", 256 }, { "ic09", 512 },
    { "ic10", 1024 }, { "ic11", 32 }, { "ic12", 64 }, { "ic13", 256 }, { "ic14", 512 },
};

void appendBigEndian(QByteArray &out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

QByteArray png(QSvgRenderer &renderer, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    // Rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: makeicns IN.svg OUT.icns\n");
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "makeicns: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray body;
    for (const Entry &entry : entries) {
        const QByteArray image = png(renderer, entry.pixels);
        body.append(entry.type, 4);
        appendBigEndian(body, static_cast<quint32>(image.size() + 8));
        body.append(image);
    }
    QByteArray file("icns");
    appendBigEndian(file, static_cast<quint32>(body.size() + 8));
    file.append(body);

    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size()) {
        std::fprintf(stderr, "makeicns: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
