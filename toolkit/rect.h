// An axis-aligned screen rectangle for point tests (buttons, balls, boxes).
#pragma once

struct Rect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;

    Rect() = default;
    Rect(float left, float top, float right, float bottom) : x1(left), y1(top), x2(right), y2(bottom) {}

    void set(float left, float top, float right, float bottom)
    {
        x1 = left;
        y1 = top;
        x2 = right;
        y2 = bottom;
    }

    // Left and top edges are inside, right and bottom edges outside, so two
    // rectangles that share an edge never both claim a point.
    bool contains(float x, float y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};
