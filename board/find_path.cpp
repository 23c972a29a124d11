/*
 * Finds a path by extending the queued entry with the lowest priority first. Search pops an entry,
 * keeps it on the visited stack, and has Expand queue the neighbours now reached in fewer steps
 * than before. Entries link back to their parents, so the path is read from its end, and only then
 * do the entries return to their pool. The cells and the size have to be set before Search.
 */
#include "board/find_path.h"

#include <cstdlib>

#include "board/board.h"

namespace {
constexpr int32_t kTailPriority = 0xFFFF;
constexpr int32_t kHeadPriority = -1;
}  // namespace

namespace {
CNode* MakeNode(CNodePool* pool, CTree* item, CNode* next, int32_t priority)
{
    return pool ? pool->take(item, next, priority) : new CNode(item, next, priority);
}

void DropNode(CNodePool* pool, CNode* node)
{
    if (pool)
        pool->give(node);
    else
        delete node;
}
}  // namespace

CQueue::CQueue(CNodePool* pool) : pool_(pool)
{
    tail = MakeNode(pool_, nullptr, nullptr, kTailPriority);
    head = MakeNode(pool_, nullptr, tail, kHeadPriority);
}

// Hands back both sentinels too. CFindPath declares the node pool before its lists, so the pool is
// destroyed after them and can still take these nodes.
CQueue::~CQueue()
{
    CNode* node = head;
    while (node) {
        CNode* next = node->next;
        DropNode(pool_, node);
        node = next;
    }
}

void CQueue::insert(int32_t priority, CTree* item)
{
    // Starting at the sentinel gives even the first entry a predecessor. Adding 5 to 3, 5, 7 puts
    // it between 3 and the old 5.
    CNode* before = head;
    // Never walk past the tail, even for a priority above the sentinel's.
    while (before->next != tail && before->next->priority < priority) before = before->next;
    before->next = MakeNode(pool_, item, before->next, priority);
}

CTree* CQueue::pop()
{
    CNode* first = head->next;
    if (first == tail) return nullptr;
    head->next = first->next;
    CTree* item = first->item;
    DropNode(pool_, first);
    return item;
}

bool CQueue::empty() const { return head->next == tail; }

CStack::~CStack()
{
    while (top) {
        CNode* next = top->next;
        DropNode(pool_, top);
        top = next;
    }
}

void CStack::push(CTree* item)
{
    top = MakeNode(pool_, item, top, 0);
    ++count;
}

CTree* CStack::pop()
{
    if (!top) return nullptr;
    CNode* node = top;
    top = node->next;
    CTree* item = node->item;
    DropNode(pool_, node);
    --count;
    return item;
}

CFindPath::CFindPath(BoardCell* boardCells) : cells(boardCells) {}

CFindPath::~CFindPath()
{
    delete[] bestSteps;
    ReleasePath();
}

// The counters record how many were made here, so a larger size adds only the difference: going
// from 9 by 9 to 10 by 10 makes 76 more trees and 152 more nodes.
void CFindPath::Stock(int32_t trees, int32_t nodes)
{
    // Made once: a finder sized again keeps what it has.
    for (; treesMade_ < trees; ++treesMade_) treePool_.give(new CTree(nullptr, 0, 0));
    for (; nodesMade_ < nodes; ++nodesMade_) nodePool_.give(new CNode(nullptr, nullptr, 0));
}

void CFindPath::ReleasePath()
{
    delete[] path;
    path = nullptr;
    pathLength = 0;
    pathCapacity_ = 0;
}

void CFindPath::SetSize(int32_t w, int32_t h)
{
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    delete[] bestSteps;
    bestSteps = nullptr;
    ReleasePath();
    if (width <= 0 || height <= 0) return;
    const int32_t cellCount = width * height;
    bestSteps = new int32_t[cellCount];
    path = new PathStep[cellCount];
    pathCapacity_ = cellCount;
    // A search on a full-size board reaches each cell a few times at most;
    // more are made (and kept) when one needs them.
    Stock(4 * cellCount, 8 * cellCount);
}

bool CFindPath::Search(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow)
{
    auto outside = [this](int32_t c, int32_t r) { return c < 0 || c > width - 1 || r < 0 || r > height - 1; };
    if (!cells || !bestSteps || outside(fromColumn, fromRow) || outside(toColumn, toRow)) {
        ReleasePath();
        return false;
    }

    startColumn = fromColumn;
    startRow = fromRow;
    targetColumn = toColumn;
    targetRow = toRow;
    queue = &openList_;
    visited = &closedList_;

    const int32_t limit = (width - 1) * (height - 1);
    for (int32_t i = 0; i < width * height; ++i) bestSteps[i] = limit;

    auto distance = [this](int32_t c, int32_t r) { return std::abs(c - targetColumn) + std::abs(r - targetRow); };

    // The start is an ancestor of every later entry, so Expand never queues it again, though its
    // bestSteps stays at the limit.
    CTree* nearest = treePool_.take(nullptr, startRow * width + startColumn, 0);
    int32_t nearestDistance = distance(startColumn, startRow);
    queue->insert(nearestDistance, nearest);

    while (!queue->empty()) {
        CTree* entry = queue->pop();
        visited->push(entry);
        const int32_t column = entry->cell % width;
        const int32_t row = entry->cell / width;
        const int32_t d = distance(column, row);
        if (d < nearestDistance) {
            nearest = entry;
            nearestDistance = d;
        }
        // Stopping when the target is popped, not when it is queued, is what makes the path
        // shortest: the grid distance never exceeds the steps still needed. The distance test
        // above has already made this entry the nearest.
        if (column == targetColumn && row == targetRow) break;
        Expand(entry, column, row - 1);
        Expand(entry, column, row + 1);
        Expand(entry, column - 1, row);
        Expand(entry, column + 1, row);
    }

    pathLength = nearest->steps + 1;
    if (pathLength > pathCapacity_) {
        delete[] path;
        path = new PathStep[pathLength];
        pathCapacity_ = pathLength;
    }
    // Each entry goes to the slot of its own step number, so the backward walk needs no reversal.
    // It has to finish before the entries are given back, as the pool reuses parent for its own
    // list.
    for (const CTree* node = nearest; node; node = node->parent) {
        path[node->steps] = PathStep{node->cell % width, node->cell / width};
    }

    while (!queue->empty()) treePool_.give(queue->pop());
    while (visited->top) treePool_.give(visited->pop());
    queue = nullptr;
    visited = nullptr;

    const PathStep& last = path[pathLength - 1];
    return last.column == targetColumn && last.row == targetRow;
}

void CFindPath::Expand(CTree* parent, int32_t column, int32_t row)
{
    if (column < 0 || column > width - 1 || row < 0 || row > height - 1) return;
    const int32_t cell = row * width + column;
    if (cells[cell].color != 0) return;
    // A path never crosses itself.
    for (const CTree* ancestor = parent; ancestor; ancestor = ancestor->parent) {
        if (ancestor->cell == cell) return;
    }
    const int32_t steps = parent->steps + 1;
    // Equal counts are refused as well, so the first way found to a cell wins. An entry queued
    // earlier with more steps stays in the queue.
    if (steps >= bestSteps[cell]) return;
    bestSteps[cell] = steps;
    // With 3 steps taken and the target 2 columns and 1 row away, the priority is 3 + 2 + 1 = 6.
    queue->insert(steps + std::abs(column - targetColumn) + std::abs(row - targetRow),
                  treePool_.take(parent, cell, steps));
}
