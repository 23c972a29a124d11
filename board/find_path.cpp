#include "board/find_path.h"

#include <cstdlib>

#include "board/board.h"

namespace {
constexpr int32_t kTailPriority = 0xFFFF;
constexpr int32_t kHeadPriority = -1;
}  // namespace

CQueue::CQueue()
{
    tail = new CNode(nullptr, nullptr, kTailPriority);
    head = new CNode(nullptr, tail, kHeadPriority);
}

CQueue::~CQueue()
{
    CNode* node = head;
    while (node) {
        CNode* next = node->next;
        delete node;
        node = next;
    }
}

void CQueue::insert(int32_t priority, CTree* item)
{
    CNode* before = head;
    // Never walk past the tail, even for a priority above the sentinel's.
    while (before->next != tail && before->next->priority < priority) before = before->next;
    before->next = new CNode(item, before->next, priority);
}

CTree* CQueue::pop()
{
    CNode* first = head->next;
    if (first == tail) return nullptr;
    head->next = first->next;
    CTree* item = first->item;
    delete first;
    return item;
}

bool CQueue::empty() const { return head->next == tail; }

CStack::~CStack()
{
    while (top) {
        CNode* next = top->next;
        delete top;
        top = next;
    }
}

void CStack::push(CTree* item)
{
    top = new CNode(item, top, 0);
    ++count;
}

CTree* CStack::pop()
{
    if (!top) return nullptr;
    CNode* node = top;
    top = node->next;
    CTree* item = node->item;
    delete node;
    --count;
    return item;
}

CFindPath::CFindPath(BoardCell* boardCells) : cells(boardCells) {}

CFindPath::~CFindPath()
{
    delete[] bestSteps;
    ReleasePath();
}

void CFindPath::ReleasePath()
{
    delete[] path;
    path = nullptr;
    pathLength = 0;
}

void CFindPath::SetSize(int32_t w, int32_t h)
{
    width = w > 0 ? w : 0;
    height = h > 0 ? h : 0;
    delete[] bestSteps;
    bestSteps = nullptr;
    ReleasePath();
    if (width > 0 && height > 0) bestSteps = new int32_t[width * height];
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
    queue = new CQueue();
    visited = new CStack();

    const int32_t limit = (width - 1) * (height - 1);
    for (int32_t i = 0; i < width * height; ++i) bestSteps[i] = limit;

    auto distance = [this](int32_t c, int32_t r) { return std::abs(c - targetColumn) + std::abs(r - targetRow); };

    CTree* nearest = new CTree(nullptr, startRow * width + startColumn, 0);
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
        if (column == targetColumn && row == targetRow) break;
        Expand(entry, column, row - 1);
        Expand(entry, column, row + 1);
        Expand(entry, column - 1, row);
        Expand(entry, column + 1, row);
    }

    ReleasePath();
    pathLength = nearest->steps + 1;
    path = new PathStep[pathLength];
    for (const CTree* node = nearest; node; node = node->parent) {
        path[node->steps] = PathStep{node->cell % width, node->cell / width};
    }

    while (!queue->empty()) delete queue->pop();
    while (visited->top) delete visited->pop();
    delete queue;
    delete visited;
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
    if (steps >= bestSteps[cell]) return;
    bestSteps[cell] = steps;
    queue->insert(steps + std::abs(column - targetColumn) + std::abs(row - targetRow), new CTree(parent, cell, steps));
}
