/*
 * Encodes raw 8-bit RGB or RGBA pixels into a complete PNG file held in a string. encodePng checks
 * the buffer size, puts a filter byte of 0 before each row, and deflates the whole buffer with
 * zlib at level 9. It then writes the signature and the IHDR, IDAT and IEND chunks through
 * appendChunk. appendChunk writes each chunk as a length, the type and data, and a CRC-32 over
 * type and data, with integers written big-endian by appendUint32.
 */
#include "demoserver/png_image.h"

#include <cstdint>
#include <stdexcept>

#include <zlib.h>

namespace demo {

namespace {

// Writes the most significant byte first, as PNG requires; for example 300 becomes 00 00 01 2C.
void appendUint32(std::string& out, uint32_t v)
{
    out += static_cast<char>((v >> 24) & 0xFF);
    out += static_cast<char>((v >> 16) & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    appendUint32(png, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so both are joined before the
    // checksum is taken.
    std::string body = std::string(type, 4) + data;
    png += body;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
    appendUint32(png, static_cast<uint32_t>(crc));
}

} // namespace

std::string encodePng(int width, int height, int channels, const std::string& pixels)
{
    // For example, a 2x1 RGB image must have exactly 2 * 1 * 3 = 6 bytes.
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) ||
        pixels.size() != static_cast<size_t>(width) * height * channels)
        throw std::invalid_argument("encodePng: pixel data does not match the size");
    const size_t stride = static_cast<size_t>(width) * channels;
    std::string raw;
    // Each row gets one extra byte for its filter type, so 2x1 RGB needs (6 + 1) * 1 = 7 bytes.
    raw.reserve((stride + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // filter: none
        raw.append(pixels, y * stride, stride);
    }
    // compressBound gives the worst-case output size, so the buffer is large enough, and resize
    // then trims it to the length compress2 wrote.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
              static_cast<uLong>(raw.size()), 9);
    compressed.resize(size);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    appendUint32(ihdr, static_cast<uint32_t>(width));
    appendUint32(ihdr, static_cast<uint32_t>(height));
    ihdr += '\x08';                                   // bit depth
    ihdr += static_cast<char>(channels == 4 ? 6 : 2); // colour type: RGBA or RGB
    ihdr += std::string("\x00\x00\x00", 3);           // compression, filter, interlace
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", std::string());
    return png;
}

} // namespace demo
