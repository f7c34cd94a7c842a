// Draws the pictures of the drive and folder pickers and writes them as 16-colour bitmaps:
// a fixed disk (16 x 11), a removable disk (16 x 10), an open and a closed folder (16 x 16).
// Each is drawn on the background colour, which the pickers leave out when they draw it (they
// take the colour of the bottom-left pixel), so that colour appears nowhere else.
//
//     bitmapgen FOLDER     (writes fixeddrive.bmp, removabledrive.bmp, openfolder.bmp and
//                           closedfolder.bmp into FOLDER)
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The 16 colours of the system palette, each with the letter that stands for it in a drawing.
struct TColour {
    char Letter;
    uint8_t Red, Green, Blue;
};

constexpr std::array<TColour, 16> kPalette = {{
    {'k', 0x00, 0x00, 0x00}, // black
    {'m', 0x80, 0x00, 0x00}, // maroon
    {'g', 0x00, 0x80, 0x00}, // green
    {'o', 0x80, 0x80, 0x00}, // olive
    {'n', 0x00, 0x00, 0x80}, // navy
    {'p', 0x80, 0x00, 0x80}, // purple
    {'t', 0x00, 0x80, 0x80}, // teal
    {'s', 0xC0, 0xC0, 0xC0}, // silver
    {'d', 0x80, 0x80, 0x80}, // grey
    {'r', 0xFF, 0x00, 0x00}, // red
    {'l', 0x00, 0xFF, 0x00}, // lime
    {'y', 0xFF, 0xFF, 0x00}, // yellow
    {'b', 0x00, 0x00, 0xFF}, // blue
    {'.', 0xFF, 0x00, 0xFF}, // fuchsia: the background
    {'a', 0x00, 0xFF, 0xFF}, // aqua
    {'w', 0xFF, 0xFF, 0xFF}, // white
}};

using TDrawing = std::vector<std::string_view>;

// A hard disk seen from the front, its top face lit, with a green lamp.
const TDrawing kFixedDrive = {
    "................", //
    "..kkkkkkkkkkkkk.", //
    ".kwwwwwwwwwwwwdk", //
    "kwwwwwwwwwwwwdkk", //
    "kkkkkkkkkkkkkkdk", //
    "kwsssssssssssskk", //
    "kwsssssssssslgkk", //
    "kwssssssssssssk.", //
    "kdddddddddddddk.", //
    ".kkkkkkkkkkkkk..", //
    "................", //
};

// A flat drive with a disk slot across its front and a red lamp.
const TDrawing kRemovableDrive = {
    "................", //
    ".kkkkkkkkkkkkkk.", //
    "kwwwwwwwwwwwwwsk", //
    "kwssssssssssssdk", //
    "kwsskkkkkkkkssdk", //
    "kwssssssssssrsdk", //
    "kwssssssssssssdk", //
    "kddddddddddddddk", //
    ".kkkkkkkkkkkkkk.", //
    "................", //
};

const TDrawing kClosedFolder = {
    "................", //
    "................", //
    "................", //
    "..kkkkk.........", //
    ".kwyyyyk........", //
    "kwyyyyyykkkkkkk.", //
    "kwwwwwwwwwwwwwyk", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kooooooooooooook", //
    ".kkkkkkkkkkkkkk.", //
    "................", //
};

// The same folder with its front leaning forward over the dark inside.
const TDrawing kOpenFolder = {
    "................", //
    "................", //
    "................", //
    "..kkkkk.........", //
    ".kwyyyyk........", //
    "kwyyyyyykkkkkk..", //
    "kyoooooooooooyk.", //
    "kyokkkkkkkkkkkkk", //
    "kyokwwwwwwwwwwyk", //
    "kyokwyyyyyyyyok.", //
    "kykwyyyyyyyyyok.", //
    "kykwyyyyyyyyok..", //
    "kkwyyyyyyyyyok..", //
    "kkwyyyyyyyyok...", //
    "kkkkkkkkkkkkk...", //
    "................", //
};

uint8_t ColourIndex(char letter) {
    for (size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i].Letter == letter)
            return static_cast<uint8_t>(i);
    throw std::runtime_error(std::string("no colour for the letter ") + letter);
}

void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A bottom-up BMP of 4 bits per pixel with the 16 colours above.
std::vector<uint8_t> Bitmap(const TDrawing& drawing) {
    const uint32_t height = static_cast<uint32_t>(drawing.size());
    const uint32_t width = static_cast<uint32_t>(drawing.front().size());
    const uint32_t stride = (width * 4 + 31) / 32 * 4;
    const uint32_t headers = 14 + 40 + 4 * kPalette.size();
    std::vector<uint8_t> out = {'B', 'M'};
    PutLE(out, headers + stride * height, 4);
    PutLE(out, 0, 4);
    PutLE(out, headers, 4);
    for (uint32_t value : {40u, width, height})
        PutLE(out, value, 4);
    PutLE(out, 1, 2); // planes
    PutLE(out, 4, 2); // bits per pixel
    for (uint32_t value : {0u, stride * height, 2835u, 2835u, 16u, 0u})
        PutLE(out, value, 4);
    for (const TColour& c : kPalette)
        out.insert(out.end(), {c.Blue, c.Green, c.Red, 0});
    for (uint32_t row = height; row-- > 0;) {
        std::string_view line = drawing[row];
        if (line.size() != width)
            throw std::runtime_error("row " + std::to_string(row) + " is not " +
                                     std::to_string(width) + " pixels wide");
        std::vector<uint8_t> bytes(stride, 0);
        for (uint32_t x = 0; x < width; ++x)
            bytes[x / 2] |= static_cast<uint8_t>(ColourIndex(line[x]) << (x % 2 ? 0 : 4));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

void Save(const TDrawing& drawing, const std::string& path) {
    std::vector<uint8_t> bytes = Bitmap(drawing);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bitmapgen FOLDER\n");
        return 2;
    }
    try {
        const std::string folder = std::string(argv[1]) + "/";
        Save(kFixedDrive, folder + "fixeddrive.bmp");
        Save(kRemovableDrive, folder + "removabledrive.bmp");
        Save(kOpenFolder, folder + "openfolder.bmp");
        Save(kClosedFolder, folder + "closedfolder.bmp");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bitmapgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
