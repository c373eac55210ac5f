// SPDX-License-Identifier: MIT
#include "StreetScene.h"

#include <algorithm>

namespace vxsim
{

namespace
{

// Components are plain ints, so gradient arithmetic can leave 0..255 before fill clamps them.
struct Rgb {
    int r, g, b;
};

// A cheap, well-mixed hash: the noise of a pixel in a picture.
uint32_t mix(uint32_t x)
{
    // Alternating xor-shifts and odd multiplications, so neighbouring inputs such as i and i + 1
    // give unrelated outputs.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

class Painter
{
public:
    // The painter keeps a reference: pixels must outlive it and hold at least width * height *
    // components bytes, which fill's indexing assumes.
    Painter(std::vector<uint8_t> &pixels, int width, int height, int components)
        : m_pixels(pixels), m_width(width), m_height(height), m_components(components)
    {
    }

    // A rectangle in fractions of the picture, so the scene looks the same at every size.
    void rect(double x, double y, double w, double h, Rgb colour)
    {
        // Sizes are truncated but kept at least one pixel, so thin shapes survive small pictures.
        // For example, a 0.012 high lane mark is 2 rows at height 240 and still 1 row at height
        // 60.
        fill(static_cast<int>(x * m_width), static_cast<int>(y * m_height),
             std::max(1, static_cast<int>(w * m_width)),
             std::max(1, static_cast<int>(h * m_height)), colour);
    }

    // Top to bottom from one colour to another.
    void gradient(double y, double h, Rgb top, Rgb bottom)
    {
        const int y0 = static_cast<int>(y * m_height);
        const int rows = std::max(1, static_cast<int>(h * m_height));
        for (int row = 0; row < rows; ++row) {
            // t runs from 0 up to just below 256 and never reaches it, so the last row stops short
            // of `bottom`. With 4 rows, t is 0, 64, 128 and 192.
            const int t = row * 256 / rows;
            fill(0, y0 + row, m_width, 1,
                 {top.r + (bottom.r - top.r) * t / 256, top.g + (bottom.g - top.g) * t / 256,
                  top.b + (bottom.b - top.b) * t / 256});
        }
    }

    void noise(uint64_t sequence)
    {
        // The sequence is spread by a multiplication and mixed, so each picture gets its own
        // noise, and the same sequence gives the same noise again.
        const uint32_t seed = mix(static_cast<uint32_t>(sequence) * 2654435761U + 1U);
        const size_t count = m_pixels.size();
        for (size_t i = 0; i < count; ++i) {
            // Each component byte, not each pixel, gets its own delta in -6..+6. The byte is
            // promoted to int, so clamp keeps it inside 0..255.
            const int delta = static_cast<int>(mix(static_cast<uint32_t>(i) ^ seed) % 13) - 6;
            m_pixels[i] = static_cast<uint8_t>(std::clamp(m_pixels[i] + delta, 0, 255));
        }
    }

private:
    void fill(int x, int y, int w, int h, Rgb colour)
    {
        // Clipping lets shapes that lie partly outside draw only their visible part; a shape
        // wholly outside makes both loops empty.
        const int x0 = std::max(x, 0), x1 = std::min(x + w, m_width);
        const int y0 = std::max(y, 0), y1 = std::min(y + h, m_height);
        const auto channel = [](int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
        // The weights sum to 256, so the shift divides by it: white gives 255 * 256 >> 8 = 255.
        const uint8_t grey = channel((colour.r * 77 + colour.g * 150 + colour.b * 29) >> 8);
        for (int row = y0; row < y1; ++row) {
            // Rows are stored one after another, with the components of each pixel interleaved.
            uint8_t *p = &m_pixels[(static_cast<size_t>(row) * m_width + x0) * m_components];
            for (int col = x0; col < x1; ++col, p += m_components) {
                // Any count other than 1 is written as three components.
                if (m_components == 1) {
                    p[0] = grey;
                } else {
                    p[0] = channel(colour.r);
                    p[1] = channel(colour.g);
                    p[2] = channel(colour.b);
                }
            }
        }
    }

    std::vector<uint8_t> &m_pixels;
    int m_width, m_height, m_components;
};

void houses(Painter &paint)
{
    struct House {
        double x, w, top;
        Rgb wall;
    };
    // The houses stand side by side across the whole width (0.82 + 0.18 reaches 1.0); top is the
    // roof line measured from the picture's top, so a smaller top means a taller house.
    constexpr House kHouses[] = {{0.00, 0.22, 0.18, {150, 112, 92}},
                                 {0.22, 0.18, 0.28, {186, 170, 140}},
                                 {0.40, 0.26, 0.12, {120, 128, 140}},
                                 {0.66, 0.16, 0.24, {170, 96, 80}},
                                 {0.82, 0.18, 0.20, {200, 190, 168}}};
    constexpr double kGround = 0.58;
    for (const House &house : kHouses) {
        // Each wall runs down to the ground line, where the pavement begins.
        paint.rect(house.x, house.top, house.w, kGround - house.top, house.wall);
        paint.rect(house.x, house.top, house.w, 0.015, {70, 60, 58}); // the roof's edge
        // Two rows of windows, a door on the ground floor.
        for (double wx = house.x + 0.025; wx + 0.03 < house.x + house.w; wx += 0.055) {
            // Rows are 0.11 apart and stop clear of the door height. For a top of 0.18, rows start
            // at 0.23 and 0.34, and 0.45 fails because 0.51 is not below 0.50.
            for (double wy = house.top + 0.05; wy + 0.06 < kGround - 0.08; wy += 0.11)
                paint.rect(wx, wy, 0.03, 0.06, {60, 80, 104});
        }
        // The door is centred and stands on the ground line, drawn over the wall.
        paint.rect(house.x + house.w / 2 - 0.02, kGround - 0.1, 0.04, 0.1, {76, 52, 40});
    }
}

void car(Painter &paint, int crossingMs)
{
    constexpr double kWidth = 0.22;
    // progress runs 0..1 over the crossing. The left edge moves from 0 to 1 - kWidth, so the car
    // stays whole in the picture; at 2000 ms, x is 0.5 * 0.78 = 0.39.
    const double progress = static_cast<double>(crossingMs) / StreetScene::kCrossingMs;
    const double x = progress * (1.0 - kWidth);       // in sight from the event's first picture
    paint.rect(x, 0.70, kWidth, 0.09, {196, 40, 36}); // body
    paint.rect(x + 0.04, 0.64, kWidth - 0.09, 0.07, {170, 34, 30}); // cabin
    // The cabin's two windows split its inner width, with a gap of 0.01 between them.
    paint.rect(x + 0.05, 0.65, (kWidth - 0.11) / 2, 0.05, {150, 190, 214});
    paint.rect(x + 0.06 + (kWidth - 0.11) / 2, 0.65, (kWidth - 0.11) / 2 - 0.01, 0.05,
               {150, 190, 214});
    paint.rect(x + 0.03, 0.78, 0.05, 0.05, {24, 24, 24}); // wheels
    paint.rect(x + kWidth - 0.08, 0.78, 0.05, 0.05, {24, 24, 24});
}

} // namespace

void StreetScene::draw(std::vector<uint8_t> &pixels, int width, int height, int components,
                       uint64_t sequence, int crossingMs)
{
    Painter paint(pixels, width, height, components);
    // Drawing order is painter's order: later shapes cover earlier ones, so the sky comes first
    // and the houses then cover it.
    paint.gradient(0.0, 0.58, {120, 170, 220}, {196, 214, 228}); // sky
    houses(paint);
    paint.rect(0.0, 0.58, 1.0, 0.07, {168, 166, 160}); // pavement
    paint.rect(0.0, 0.65, 1.0, 0.35, {72, 74, 78});    // road
    for (double x = 0.02; x < 1.0; x += 0.16)
        paint.rect(x, 0.81, 0.08, 0.012, {226, 226, 214}); // lane marks
    // The kerb starts at 0.645 and reaches past the road's top edge at 0.65, so it must follow the
    // road or be covered by it.
    paint.rect(0.0, 0.645, 1.0, 0.006, {110, 108, 104});   // kerb
    // A negative crossingMs means no motion event, and 4000 ms or more means the car has left;
    // either way no car is drawn.
    if (crossingMs >= 0 && crossingMs < kCrossingMs)
        car(paint, crossingMs);
    // The noise comes last so it lies over every shape, the car included.
    paint.noise(sequence);
}

} // namespace vxsim
