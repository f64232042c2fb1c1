#pragma once

#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/table/griddata.h"

namespace korva::gridtest {

// An owner that records every notification and answers from a script (0 by default).
class RecordingOwner : public GridOwner {
public:
    struct Note {
        int code;
        int row;
        int col;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;
    // Answers by code: the first queued answer for a code is used once.
    std::vector<std::pair<int, LRESULT>> answers;
    // Called at every notification, e.g. to read the grid while it asks.
    std::function<void(const GRIDNOTIFY&)> onNotify;

    LRESULT OnGridNotify(const GRIDNOTIFY& n) override
    {
        notes.push_back({n.hdr.code, n.row, n.col});
        if (onNotify)
            onNotify(n);
        for (auto it = answers.begin(); it != answers.end(); ++it) {
            if (it->first == n.hdr.code) {
                const LRESULT a = it->second;
                answers.erase(it);
                return a;
            }
        }
        return 0;
    }
    // Only the notes of the given codes, in order.
    std::vector<Note> Only(std::initializer_list<int> codes) const
    {
        std::vector<Note> out;
        for (const Note& n : notes) {
            for (int c : codes) {
                if (n.code == c)
                    out.push_back(n);
            }
        }
        return out;
    }
};

inline std::ostream& operator<<(std::ostream& os, const RecordingOwner::Note& n)
{
    return os << "{" << n.code << ", " << n.row << ", " << n.col << "}";
}

// rows x cols with one fixed row and column, every row h high and every column w wide.
inline void Shape(GridData& grid, int rows, int cols, int h = 20, int w = 40, int fixed = 1)
{
    ASSERT_TRUE(grid.SetRowCount(rows));
    ASSERT_TRUE(grid.SetColumnCount(cols));
    ASSERT_TRUE(grid.SetFixedRowCount(fixed));
    ASSERT_TRUE(grid.SetFixedColumnCount(fixed));
    for (int r = 0; r < rows; ++r)
        grid.SetRowHeight(r, h);
    for (int c = 0; c < cols; ++c)
        grid.SetColumnWidth(c, w);
}

// MergeRanges and the cells' merge fields tell the same story, inside the grid, with
// no two blocks sharing a cell. Empty when they do; else what is wrong.
inline std::string MergeProblems(const GridData& grid)
{
    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    std::vector<int> owner(std::size_t(rows) * std::size_t(cols), -1);
    const auto& merges = grid.MergeRanges();
    for (std::size_t i = 0; i < merges.size(); ++i) {
        const MERGERANGE& m = merges[i];
        if (m.minRow < 0 || m.minCol < 0 || m.maxRow >= rows || m.maxCol >= cols || m.maxRow < m.minRow
            || m.maxCol < m.minCol || m.Range().Count() <= 1)
            return "block " + std::to_string(i) + " is not a block inside the grid";
        for (int r = m.minRow; r <= m.maxRow; ++r) {
            for (int c = m.minCol; c <= m.maxCol; ++c) {
                int& o = owner[std::size_t(r) * std::size_t(cols) + std::size_t(c)];
                if (o != -1)
                    return "blocks overlap at " + std::to_string(r) + "," + std::to_string(c);
                o = int(i);
            }
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const CGridCellBase* cell = grid.GetCell(r, c);
            const int o = owner[std::size_t(r) * std::size_t(cols) + std::size_t(c)];
            const std::string at = " at " + std::to_string(r) + "," + std::to_string(c);
            if (o == -1) {
                if (!cell->IsShown() || cell->IsMergedIntoOther() || cell->GetMergeRange() != CELLRANGE{})
                    return "merge fields outside every block" + at;
                continue;
            }
            const MERGERANGE& m = merges[std::size_t(o)];
            const bool isOwner = r == m.minRow && c == m.minCol;
            if (cell->IsShown())
                return "block cell not hidden" + at;
            if (isOwner && (cell->GetMergeRange() != m.Range() || cell->IsMergedIntoOther()))
                return "owner fields wrong" + at;
            if (!isOwner
                && (!cell->IsMergedIntoOther() || !(cell->GetMergeOwner() == CCellID(m.minRow, m.minCol))
                    || cell->GetMergeRange() != CELLRANGE{}))
                return "covered cell fields wrong" + at;
        }
    }
    return {};
}

} // namespace korva::gridtest
