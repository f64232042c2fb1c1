/*
 * Quantizes colours with an octree kept in one node vector. Insert walks each colour down one bit
 * per channel per level to a leaf, adding to that leaf's count and sums. NewNode reuses merged
 * nodes and files inner nodes on a per-depth reducible list. ReduceOne folds the newest node of
 * the deepest list into a leaf, and Reduce repeats it until at most maxColors leaves remain or
 * nothing is left to merge. Each reduction bumps generation_, which ProcessImage checks before
 * reusing a cached leaf, and Palette averages each leaf.
 */
#include "poster/gif/colorquantizer.h"

#include <algorithm>

namespace korva {

// The colour count is at least one and the bits run from 1 to 8, so the root, at depth 0, is
// always an inner node on reducible_[0].
TColorQuantizer::TColorQuantizer(int maxColors, int colorBits)
    : maxColors_(std::max(maxColors, 1)), colorBits_(std::clamp(colorBits, 1, 8))
{
    nodes_.reserve(1024);
    root_ = NewNode(0);
}

std::int32_t TColorQuantizer::NewNode(int depth)
{
    std::int32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        // A reused slot still holds its old sums and child links, so it is reset.
        nodes_[size_t(id)] = TOctreeNode();
    } else {
        id = std::int32_t(nodes_.size());
        nodes_.emplace_back();
    }
    TOctreeNode& node = nodes_[size_t(id)];
    // Nodes at the bit depth are leaves. Shallower ones go at the head of their depth's list, so
    // ReduceOne takes the newest first.
    if (depth >= colorBits_) {
        node.leaf = true;
        ++leafCount_;
    } else {
        node.next = reducible_[size_t(depth)];
        reducible_[size_t(depth)] = id;
    }
    return id;
}

void TColorQuantizer::AddColor(int r, int g, int b)
{
    Insert(r, g, b);
}

std::int32_t TColorQuantizer::Insert(int r, int g, int b)
{
    std::int32_t node = root_;
    for (int depth = 0; depth < colorBits_ && !nodes_[size_t(node)].leaf; ++depth) {
        const int bit = 7 - depth;
        // Bit 7-depth of red, green and blue makes a 3-bit child number: (200,10,255) at depth 0
        // takes bits 1,0,1, which is child 5.
        const int child = (((r >> bit) & 1) << 2) | (((g >> bit) & 1) << 1) | ((b >> bit) & 1);
        std::int32_t next = nodes_[size_t(node)].children[size_t(child)];
        if (next < 0) {
            next = NewNode(depth + 1);
            nodes_[size_t(node)].children[size_t(child)] = next;
        }
        node = next;
    }
    TOctreeNode& leaf = nodes_[size_t(node)];
    ++leaf.pixelCount;
    leaf.redSum += std::uint64_t(r);
    leaf.greenSum += std::uint64_t(g);
    leaf.blueSum += std::uint64_t(b);
    // The pixel's sums are added before reducing, so a merge carries them into the parent. The
    // leaf id may then be freed, hence -1.
    if (leafCount_ > LeafCap) {
        while (leafCount_ > LeafCap / 2 && ReduceOne()) {
        }
        return -1;
    }
    return node;
}

void TColorQuantizer::ProcessImage(const QImage& picture)
{
    const QImage src = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb last = 0;
        std::int32_t lastLeaf = -1;
        std::uint64_t lastGeneration = 0;
        for (int x = 0; x < src.width(); ++x) {
            // Alpha is masked off so equal colours compare equal.
            const QRgb c = row[x] & 0xFFFFFF;
            // A run of one colour goes straight to the leaf it reached, while no
            // reduction has reshaped the tree since.
            if (lastLeaf >= 0 && c == last && lastGeneration == generation_) {
                TOctreeNode& leaf = nodes_[size_t(lastLeaf)];
                ++leaf.pixelCount;
                leaf.redSum += qRed(c);
                leaf.greenSum += qGreen(c);
                leaf.blueSum += qBlue(c);
                continue;
            }
            lastLeaf = Insert(qRed(c), qGreen(c), qBlue(c));
            lastGeneration = generation_;
            last = c;
        }
    }
}

bool TColorQuantizer::ReduceOne()
{
    int depth = 7;
    while (depth >= 0 && reducible_[size_t(depth)] < 0)
        --depth;
    if (depth < 0)
        return false;
    const std::int32_t id = reducible_[size_t(depth)];
    reducible_[size_t(depth)] = nodes_[size_t(id)].next;
    TOctreeNode& node = nodes_[size_t(id)];
    node.next = -1;
    int children = 0;
    for (std::int32_t& c : node.children) {
        if (c < 0)
            continue;
        const TOctreeNode& child = nodes_[size_t(c)];
        node.pixelCount += child.pixelCount;
        node.redSum += child.redSum;
        node.greenSum += child.greenSum;
        node.blueSum += child.blueSum;
        free_.push_back(c);
        c = -1;
        ++children;
    }
    node.leaf = true;
    // The children are replaced by one leaf, so three children drop the count by two.
    leafCount_ -= children - 1;
    ++generation_;
    return true;
}

void TColorQuantizer::Reduce()
{
    // One merge can remove up to seven leaves, so the count may end below the maximum.
    while (leafCount_ > maxColors_ && ReduceOne()) {
    }
}

void TColorQuantizer::Walk(std::int32_t id, QVector<QRgb>& out) const
{
    const TOctreeNode& node = nodes_[size_t(id)];
    if (node.leaf) {
        // Empty leaves are skipped, so the palette can be shorter than LeafCount(). Means
        // truncate: 300 over 2 pixels gives 150.
        if (node.pixelCount > 0)
            out.append(qRgb(int(node.redSum / node.pixelCount), int(node.greenSum / node.pixelCount),
                            int(node.blueSum / node.pixelCount)));
        return;
    }
    for (std::int32_t c : node.children)
        if (c >= 0)
            Walk(c, out);
}

QVector<QRgb> TColorQuantizer::Palette() const
{
    QVector<QRgb> out;
    Walk(root_, out);
    return out;
}

} // namespace korva
