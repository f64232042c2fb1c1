/*
 * Holds the fixed entry and exit effect lists as constant arrays of group captions and leaves, and
 * answers queries over them. Each leaf carries its code in both the poster and the bar table.
 * EffectListTree picks the array for a list kind. EffectLeaves, EffectNameOfCode and
 * EffectCodeOfName each walk that array in order, skip group captions, and read a leaf's code
 * through CodeIn for the chosen table. The lookups are linear scans that return the first match,
 * so array order decides which leaf wins if a code or name appears twice.
 */
#include "effects/effectcodes.h"

#include <array>

namespace korva {

namespace {

// A caption carries 0 in both code fields, the same code as the random leaf. Only IsGroup tells
// them apart, which is why every lookup tests it first.
constexpr EffectListNode Group(const char16_t* name) { return {true, name, 0, 0}; }
// The poster code comes first and the bar code second, in the field order of EffectListNode.
constexpr EffectListNode Leaf(const char16_t* name, EffectCode poster, EffectCode bar)
{
    return {false, name, poster, bar};
}

// Names are fixed texts of the product and do not follow the UI language.
constexpr std::array EntryTree{
    Leaf(u"随机显示", 0, 0),
    Leaf(u"立即显示", 1, 1),
    Leaf(u"闪烁入", 3, 3),
    Leaf(u"飘雪入", 53, 53),
    Leaf(u"冒泡入", 55, 55),
    Leaf(u"画卷打开", 93, 93),
    Group(u"镭射"),
    Leaf(u"水平镭射入", 49, 51),
    Leaf(u"垂直镭射入", 51, 49),
    Group(u"连移"),
    Leaf(u"向上连移", 9, 19),
    Leaf(u"向下连移", 11, 17),
    Leaf(u"向左连移", 17, 11),
    Leaf(u"向右连移", 19, 9),
    Group(u"扇形划入"),
    Leaf(u"上扇形向内划入", 99, 99),
    Leaf(u"上扇形向外划入", 101, 101),
    Leaf(u"下扇形向内划入", 103, 103),
    Leaf(u"下上扇形向外划入", 105, 105),
    Group(u"旋转划入"),
    Leaf(u"单线逆时针旋转划入", 107, 107),
    Leaf(u"单线顺时针旋转划入", 109, 109),
    Leaf(u"双线逆时针旋转划入", 111, 111),
    Leaf(u"双线顺时针旋转划入", 113, 113),
    Leaf(u"四线逆时针旋转划入", 115, 115),
    Leaf(u"四线顺时针旋转划入", 117, 117),
    Group(u"菱形划入"),
    Leaf(u"菱形向内划入", 73, 73),
    Leaf(u"菱形向外划入", 75, 75),
    Group(u"矩形划入"),
    Leaf(u"矩形向内划入", 77, 77),
    Leaf(u"矩形向外划入", 79, 79),
    Group(u"十字划入"),
    Leaf(u"十字形向内划入", 81, 81),
    Leaf(u"十字形向外划入", 83, 83),
    Group(u"马赛克"),
    Leaf(u"小马赛克入", 119, 119),
    Leaf(u"中马赛克入", 121, 121),
    Leaf(u"大马赛克入", 123, 123),
    Group(u"百叶"),
    Leaf(u"上下百叶入", 95, 97),
    Leaf(u"左右百叶入", 97, 95),
    Group(u"移入方式"),
    Leaf(u"自左上移入", 21, 27),
    Leaf(u"自左下移入", 23, 25),
    Leaf(u"自右上移入", 25, 23),
    Leaf(u"自右下移入", 27, 21),
    Leaf(u"左右向中央移入", 29, 33),
    Leaf(u"中央向左右移入", 31, 35),
    Leaf(u"上下向中央移入", 33, 29),
    Leaf(u"中央向上下移入", 35, 31),
    Leaf(u"自上移入", 5, 15),
    Leaf(u"自下移入", 7, 13),
    Leaf(u"自左移入", 13, 7),
    Leaf(u"自右移入", 15, 5),
    Group(u"穿插移入"),
    Leaf(u"左右穿插移入", 37, 39),
    Leaf(u"上下穿插移入", 39, 37),
    Group(u"斜线划入"),
    Leaf(u"自左上划入（斜线）", 65, 71),
    Leaf(u"自左下划入（斜线）", 67, 69),
    Leaf(u"自右上划入（斜线）", 69, 67),
    Leaf(u"自右下划入（斜线）", 71, 65),
    Group(u"直线划入"),
    Leaf(u"自左上划入（直线）", 57, 63),
    Leaf(u"自左下划入（直线）", 59, 61),
    Leaf(u"自右上划入（直线）", 61, 59),
    Leaf(u"自右下划入（直线）", 63, 57),
    Group(u"对开、闭合划入"),
    Leaf(u"上下闭合划入", 85, 89),
    Leaf(u"左右闭合划入", 89, 85),
    Leaf(u"左右对开划入", 91, 87),
    Leaf(u"上下对开划入", 87, 91),
    Group(u"划入方式"),
    Leaf(u"自上划入", 41, 45),
    Leaf(u"自下划入", 43, 47),
    Leaf(u"自右向左划入", 45, 41),
    Leaf(u"自左向右划入", 47, 43),
};

// Every exit leaf holds even codes in both tables (0 for random). Many leaves swap their pair with
// another leaf: 向上移出 is 6 on poster screens and 14 on bar screens, while 向左移出 is 14 and 6. Leaves
// with equal codes play the same effect on both screen types.
constexpr std::array ExitTree{
    Leaf(u"随机显示", 0, 0),
    Leaf(u"快速切换出(清屏)", 2, 2),
    Leaf(u"画卷闭合", 94, 94),
    Group(u"扇形划出"),
    Leaf(u"上扇形向内划出", 100, 100),
    Leaf(u"上扇形向外划出", 102, 102),
    Leaf(u"下扇形向内划出", 104, 104),
    Leaf(u"下扇形向外划出", 106, 106),
    Group(u"旋转划出"),
    Leaf(u"单线逆时针旋转划出", 108, 108),
    Leaf(u"单线顺时针旋转划出", 110, 110),
    Leaf(u"双线逆时针旋转划出", 112, 112),
    Leaf(u"双线顺时针旋转划出", 114, 114),
    Leaf(u"四线逆时针旋转划出", 116, 116),
    Leaf(u"四线顺时针旋转划出", 118, 118),
    Group(u"穿插移出"),
    Leaf(u"左右穿插移出", 38, 40),
    Leaf(u"上下穿插移出", 40, 38),
    Group(u"移出方式"),
    Leaf(u"中央向左右移出", 30, 34),
    Leaf(u"左右向中央移出", 32, 36),
    Leaf(u"中央向上下移出", 34, 30),
    Leaf(u"上下向中央移出", 36, 32),
    Leaf(u"向上移出", 6, 14),
    Leaf(u"向下移出", 8, 16),
    Leaf(u"向左移出", 14, 6),
    Leaf(u"向右移出", 16, 8),
    Leaf(u"向左上移出", 22, 28),
    Leaf(u"向左下移出", 24, 26),
    Leaf(u"向右上移出", 26, 24),
    Leaf(u"向右下移出", 28, 22),
    Group(u"菱形划出"),
    Leaf(u"菱形向内划出", 74, 74),
    Leaf(u"菱形向外划出", 76, 76),
    Group(u"矩形划出"),
    Leaf(u"矩形向内划出", 78, 78),
    Leaf(u"矩形向外划出", 80, 80),
    Group(u"斜线划出"),
    Leaf(u"向左上划出（斜线）", 66, 72),
    Leaf(u"向左下划出（斜线）", 68, 70),
    Leaf(u"向右上划出（斜线）", 70, 68),
    Leaf(u"向右下划出（斜线）", 72, 66),
    Group(u"直线划出"),
    Leaf(u"向左上划出（直线）", 58, 64),
    Leaf(u"向左下划出（直线）", 60, 62),
    Leaf(u"向右上划出（直线）", 62, 60),
    Leaf(u"向右下划出（直线）", 64, 58),
    Group(u"十字形划出"),
    Leaf(u"十字形向内划出", 82, 82),
    Leaf(u"十字形向外划出", 84, 84),
    Group(u"对开、闭合划出"),
    Leaf(u"上下闭合划出", 86, 90),
    Leaf(u"上下对开划出", 88, 92),
    Leaf(u"左右闭合划出", 90, 86),
    Leaf(u"左右对开划出", 92, 88),
    Group(u"百叶"),
    Leaf(u"上下百叶出", 96, 98),
    Leaf(u"左右百叶出", 98, 96),
    Group(u"马赛克"),
    Leaf(u"小马赛克出", 120, 120),
    Leaf(u"中马赛克出", 122, 122),
    Leaf(u"大马赛克出", 124, 124),
    Group(u"划出方式"),
    Leaf(u"向上划出", 42, 48),
    Leaf(u"向下划出", 44, 46),
    Leaf(u"自左向右划出", 46, 44),
    Leaf(u"自右向左划出", 48, 42),
};

} // namespace

// Only LedType 2 selects the bar table. Any other value, 0 and negatives included, reads the
// poster table.
EffectTable EffectTableFor(std::int32_t ledType)
{
    return ledType == 2 ? EffectTable::BarLed : EffectTable::PosterLed;
}

// Any kind other than Exit gets the entry tree, including a value cast from an integer outside 0
// and 1.
std::span<const EffectListNode> EffectListTree(EffectListKind kind)
{
    if (kind == EffectListKind::Exit)
        return ExitTree;
    return EntryTree;
}

// The result has one element per leaf in tree order, with random at index 0. Captions are dropped,
// so a leaf's index here is smaller than its position in the span once a group has passed.
std::vector<EffectLeaf> EffectLeaves(EffectTable table, EffectListKind kind)
{
    std::vector<EffectLeaf> leaves;
    for (const EffectListNode& node : EffectListTree(kind))
        if (!node.IsGroup)
            leaves.push_back({node.NameText(), node.CodeIn(table)});
    return leaves;
}

// Returns the first leaf whose code in this table matches. Code 0 yields the random leaf's name
// because groups are skipped. An odd code asked of the exit list, or any code the list lacks,
// yields nullopt.
std::optional<QString> EffectNameOfCode(EffectTable table, EffectListKind kind, EffectCode code)
{
    for (const EffectListNode& node : EffectListTree(kind))
        if (!node.IsGroup && node.CodeIn(table) == code)
            return node.NameText();
    return std::nullopt;
}

// The whole QString is compared to the UTF-16 text with no trimming or case folding, so a name
// with a stray space finds nothing. The same text in both lists (随机显示) resolves through the list
// that kind selects.
std::optional<EffectCode> EffectCodeOfName(EffectTable table, EffectListKind kind, const QString& name)
{
    for (const EffectListNode& node : EffectListTree(kind))
        if (!node.IsGroup && name == QStringView(node.Name))
            return node.CodeIn(table);
    return std::nullopt;
}

} // namespace korva
