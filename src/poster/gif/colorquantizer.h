#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QVector>

namespace korva {

// A node of the colour octree: a pixel count and channel sums, 8 children.
struct TOctreeNode {
    std::uint32_t pixelCount = 0;
    std::uint64_t redSum = 0;
    std::uint64_t greenSum = 0;
    std::uint64_t blueSum = 0;
    std::array<std::int32_t, 8> children{-1, -1, -1, -1, -1, -1, -1, -1};
    std::int32_t next = -1; // next node in its level's reducible list
    bool leaf = false;
};

// Octree colour quantization: every colour goes down to depth 8; then the deepest
// reducible nodes are merged until no more than the maximum colours are left.
class TColorQuantizer {
public:
    // Above this many leaves the tree is reduced while colours are still added, so
    // a picture of millions of colours does not build millions of nodes.
    static constexpr int LeafCap = 1 << 16;

    TColorQuantizer(int maxColors, int colorBits = 8);

    void AddColor(int r, int g, int b);
    // Every pixel of the picture (read as 32-bit RGB).
    void ProcessImage(const QImage& picture);
    // Merges down to the maximum colours.
    void Reduce();
    // The leaves in tree order, each the mean of its pixels.
    QVector<QRgb> Palette() const;
    int LeafCount() const { return leafCount_; }

private:
    std::int32_t NewNode(int depth);
    // Adds one pixel; returns its leaf (-1 when the tree was reduced meanwhile).
    std::int32_t Insert(int r, int g, int b);
    bool ReduceOne();
    void Walk(std::int32_t node, QVector<QRgb>& out) const;

    std::vector<TOctreeNode> nodes_;
    std::vector<std::int32_t> free_; // nodes merged into their parent
    std::int32_t root_;
    int leafCount_ = 0;
    std::uint64_t generation_ = 0; // reductions so far
    std::array<std::int32_t, 8> reducible_{-1, -1, -1, -1, -1, -1, -1, -1};
    int maxColors_;
    int colorBits_;
};

} // namespace korva
