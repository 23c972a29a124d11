// Shortest free orthogonal path between two cells of the board.
//
// A best-first search: a cell's priority is the steps taken to reach it plus
// its grid distance to the target. Among equal priorities the newest entry is
// taken first and neighbours are tried up, down, left, right; together these
// fix which of several shortest paths the ball flies, so keep them as they are.
#pragma once

#include <cstdint>

struct BoardCell;

// One cell of a path.
struct PathStep {
    int32_t column;
    int32_t row;
};

// A node of the search tree: created each time a cell is reached with a new
// best step count.
class CTree {
public:
    CTree(CTree* parent, int32_t cell, int32_t steps) : parent(parent), cell(cell), steps(steps) {}
    virtual ~CTree() = default;

    CTree* parent;  // null for the start
    int32_t cell;   // row * width + column
    int32_t steps;  // steps from the start
};

// A singly linked list node shared by the queue and the stack. It does not
// own its item.
class CNode {
public:
    CNode(CTree* item, CNode* next, int32_t priority) : item(item), next(next), priority(priority) {}
    virtual ~CNode() = default;

    CTree* item;
    CNode* next;
    int32_t priority;
};

// Items handed back for the next search instead of freed, linked through
// one of their own pointers (`Link`): a warm finder searches without
// allocating.
template <typename T, T* T::*Link>
class CSparePool {
public:
    CSparePool() = default;
    ~CSparePool()
    {
        while (spare) {
            T* next = spare->*Link;
            delete spare;
            spare = next;
        }
    }
    CSparePool(const CSparePool&) = delete;
    CSparePool& operator=(const CSparePool&) = delete;

    template <typename... Args>
    T* take(Args... args)
    {
        if (!spare) return new T(args...);
        T* item = spare;
        spare = item->*Link;
        *item = T(args...);
        return item;
    }
    void give(T* item)
    {
        item->*Link = spare;
        spare = item;
    }

    T* spare = nullptr;
};
using CNodePool = CSparePool<CNode, &CNode::next>;
using CTreePool = CSparePool<CTree, &CTree::parent>;

// The open list, sorted by ascending priority between two sentinels.
class CQueue {
public:
    // Without a pool, nodes are allocated and freed one by one.
    explicit CQueue(CNodePool* pool = nullptr);
    virtual ~CQueue();  // deletes the nodes, not the items
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    // Goes in front of every entry of equal or greater priority.
    void insert(int32_t priority, CTree* item);
    // The first entry's item; null when empty.
    CTree* pop();
    bool empty() const;

    CNode* tail;  // sentinel, priority 0xFFFF
    CNode* head;  // sentinel, priority -1; head->next is the first entry

private:
    CNodePool* pool_;
};

// The entries already taken from the queue.
class CStack {
public:
    explicit CStack(CNodePool* pool = nullptr) : pool_(pool) {}
    virtual ~CStack();  // deletes the nodes, not the items
    CStack(const CStack&) = delete;
    CStack& operator=(const CStack&) = delete;

    void push(CTree* item);
    CTree* pop();  // null when empty

    int32_t count = 0;
    CNode* top = nullptr;

private:
    CNodePool* pool_;
};

class CFindPath {
public:
    explicit CFindPath(BoardCell* cells = nullptr);
    virtual ~CFindPath();
    CFindPath(const CFindPath&) = delete;
    CFindPath& operator=(const CFindPath&) = delete;

    // Binds the search to a (new) cell array; a cell is free when its colour
    // is 0. Call SetSize too when the dimensions change.
    void SetCells(BoardCell* boardCells) { cells = boardCells; }

    // Stores the size and allocates the per-cell step table, the path and
    // the spare search nodes of a typical search; the last path is released.
    void SetSize(int32_t w, int32_t h);

    // True when the target can be reached. Unless an endpoint lies outside
    // the board, path holds the shortest path from the start to the target,
    // or when unreachable the path to the reached cell nearest the target.
    // A target needing (width-1)*(height-1) steps or more counts as
    // unreachable.
    bool Search(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow);

    PathStep* path = nullptr;  // pathLength entries; path[0] is the start
    int32_t pathLength = 0;
    BoardCell* cells = nullptr;  // not owned
    int32_t width = 0;
    int32_t height = 0;
    int32_t* bestSteps = nullptr;  // width * height entries
    CQueue* queue = nullptr;       // only during a search
    CStack* visited = nullptr;     // only during a search
    int32_t startColumn = 0;
    int32_t startRow = 0;
    int32_t targetColumn = 0;
    int32_t targetRow = 0;

private:
    void Expand(CTree* parent, int32_t column, int32_t row);
    void ReleasePath();
    void Stock(int32_t trees, int32_t nodes);

    // Kept between searches, so that a search allocates nothing once the
    // finder is sized.
    CNodePool nodePool_;
    CQueue openList_{&nodePool_};
    CStack closedList_{&nodePool_};
    CTreePool treePool_;
    int32_t pathCapacity_ = 0;
    int32_t treesMade_ = 0;  // by Stock
    int32_t nodesMade_ = 0;
};
