/*
 * Keeps a ready-made quad per sprite and changes it in place, so that drawing has little left to
 * compute. Pixel rectangles become texture coordinates by division by the cached texture size, and
 * mirroring is done by swapping those coordinates between corners. The flip flags must therefore
 * match what the quad holds. Screen positions and the blend mode are filled in at draw time, just
 * before the quad goes to the engine. The free functions build a temporary untextured quad
 * instead.
 */
#include "toolkit/sprite.h"

#include <algorithm>
#include <utility>

Sprite::Sprite(HTEXTURE texture, float x, float y, float w, float h)
    : sourceX(x), sourceY(y), width(w), height(h), engine(hgeCreate(HGE_VERSION))
{
    quad.tex = texture;
    quad.blend = BLEND_DEFAULT;
    for (hgeVertex& v : quad.v) {
        v.x = v.y = 0;
        v.z = 0.5f;
        v.col = 0xFFFFFFFF;
        v.tx = v.ty = 0;
    }
    if (texture && engine) {
        textureWidth = static_cast<float>(engine->Texture_GetWidth(texture, false));
        textureHeight = static_cast<float>(engine->Texture_GetHeight(texture, false));
    } else {
        // With size 1 the texture coordinates are plain pixel values. A later setTexture then
        // scales them correctly: x = 64 is stored as 64, and a 256-pixel texture multiplies it by
        // 1/256 to give 0.25.
        textureWidth = 1;
        textureHeight = 1;
    }
    // A texture the engine could not size must not lead to a division by 0.
    if (textureWidth <= 0) textureWidth = 1;
    if (textureHeight <= 0) textureHeight = 1;
    setTexCoords(x, y, w, h);
}

// Takes a reference of its own because each destructor releases one; copying the pointer alone
// would release the engine once too often.
Sprite::Sprite(const Sprite& other)
    : hotX(other.hotX),
      hotY(other.hotY),
      blend(other.blend),
      quad(other.quad),
      sourceX(other.sourceX),
      sourceY(other.sourceY),
      width(other.width),
      height(other.height),
      textureWidth(other.textureWidth),
      textureHeight(other.textureHeight),
      flipX(other.flipX),
      flipY(other.flipY),
      engine(hgeCreate(HGE_VERSION))
{
}

Sprite& Sprite::operator=(const Sprite& other)
{
    if (this != &other) {
        // Every object keeps its own engine reference; only the picture moves.
        hotX = other.hotX;
        hotY = other.hotY;
        blend = other.blend;
        quad = other.quad;
        sourceX = other.sourceX;
        sourceY = other.sourceY;
        width = other.width;
        height = other.height;
        textureWidth = other.textureWidth;
        textureHeight = other.textureHeight;
        flipX = other.flipX;
        flipY = other.flipY;
    }
    return *this;
}

Sprite::~Sprite()
{
    if (engine) engine->Release();
}

// For a 256-pixel-wide texture, x = 64 and w = 32 give 0.25 to 0.375. The flip flags are left
// untouched, so a caller that may be mirrored has to call reapplyFlip afterwards.
void Sprite::setTexCoords(float x, float y, float w, float h)
{
    const float left = x / textureWidth;
    const float right = (x + w) / textureWidth;
    const float top = y / textureHeight;
    const float bottom = (y + h) / textureHeight;
    quad.v[0].tx = left;
    quad.v[0].ty = top;
    quad.v[1].tx = right;
    quad.v[1].ty = top;
    quad.v[2].tx = right;
    quad.v[2].ty = bottom;
    quad.v[3].tx = left;
    quad.v[3].ty = bottom;
}

void Sprite::reapplyFlip()
{
    const bool fx = flipX, fy = flipY;
    // setFlip swaps only where the wanted state differs from the flags, so they are cleared to
    // match the unmirrored coordinates. Without this a mirrored sprite would keep its flag but
    // lose its mirroring.
    flipX = flipY = false;
    setFlip(fx, fy);
}

// The hotspot is an offset in unscaled pixels: with hotX 16 and width 32, x = 100 draws from 84 to
// 116.
void Sprite::render(float x, float y)
{
    const float left = x - hotX;
    const float top = y - hotY;
    renderStretched(left, top, left + width, top + height);
}

void Sprite::renderStretched(float x1, float y1, float x2, float y2)
{
    quad.v[0].x = x1;
    quad.v[0].y = y1;
    quad.v[1].x = x2;
    quad.v[1].y = y1;
    quad.v[2].x = x2;
    quad.v[2].y = y2;
    quad.v[3].x = x1;
    quad.v[3].y = y2;
    // blend is a public field that may change between draws, so the quad's copy is refreshed each
    // time.
    quad.blend = blend;
    engine->Gfx_RenderQuad(&quad);
}

void Sprite::setTexture(HTEXTURE texture)
{
    quad.tex = texture;
    float w = 1, h = 1;
    if (texture && engine) {
        w = static_cast<float>(engine->Texture_GetWidth(texture, false));
        h = static_cast<float>(engine->Texture_GetHeight(texture, false));
        if (w <= 0) w = 1;
        if (h <= 0) h = 1;
    }
    if (w != textureWidth || h != textureHeight) {
        // Keep the source rectangle where it is in pixels.
        const float sx = textureWidth / w;
        const float sy = textureHeight / h;
        // Going from 256 to 512 pixels halves the coordinates: 0.25 becomes 0.125, still pixel 64.
        // Scaling all corners alike keeps any mirroring, so no reapplyFlip is needed.
        for (hgeVertex& v : quad.v) {
            v.tx *= sx;
            v.ty *= sy;
        }
        textureWidth = w;
        textureHeight = h;
    }
}

void Sprite::setTextureRect(float x, float y, float w, float h, bool adjustSize)
{
    sourceX = x;
    sourceY = y;
    if (adjustSize) {
        width = w;
        height = h;
    }
    setTexCoords(x, y, w, h);
    reapplyFlip();
}

// Sets a state and does not toggle: repeating a call with the same values changes nothing.
void Sprite::setFlip(bool fx, bool fy)
{
    if (fx != flipX) {
        std::swap(quad.v[0].tx, quad.v[1].tx);
        std::swap(quad.v[0].ty, quad.v[1].ty);
        std::swap(quad.v[3].tx, quad.v[2].tx);
        std::swap(quad.v[3].ty, quad.v[2].ty);
        flipX = !flipX;
    }
    if (fy != flipY) {
        std::swap(quad.v[0].tx, quad.v[3].tx);
        std::swap(quad.v[0].ty, quad.v[3].ty);
        std::swap(quad.v[1].tx, quad.v[2].tx);
        std::swap(quad.v[1].ty, quad.v[2].ty);
        flipY = !flipY;
    }
}

// A vertex outside -1 to 3 is ignored, while getColor wraps its index with a mask.
void Sprite::setColor(DWORD color, int vertex)
{
    if (vertex == -1) {
        for (hgeVertex& v : quad.v) v.col = color;
    } else if (vertex >= 0 && vertex < 4) {
        quad.v[vertex].col = color;
    }
}

void Sprite::setZ(float z, int vertex)
{
    if (vertex == -1) {
        for (hgeVertex& v : quad.v) v.z = z;
    } else if (vertex >= 0 && vertex < 4) {
        quad.v[vertex].z = z;
    }
}

void RenderFilledRect(float left, float top, float right, float bottom, DWORD color)
{
    const float corners[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    RenderFilledQuad(corners, color);
}

// The clamp keeps the product within 0 to 255 so that it fits the top byte, and the fraction is
// dropped: 0xFFFFFFFF at 0.5 gives 127.5, stored as 0x7F.
DWORD ScaleAlpha(DWORD color, float alpha)
{
    const auto a = static_cast<DWORD>(((color >> 24) & 0xFF) * std::clamp(alpha, 0.0f, 1.0f));
    return (a << 24) | (color & 0x00FFFFFF);
}

void RenderFilledQuad(const float (&corners)[4][2], DWORD color)
{
    hgeQuad q = {};
    for (int i = 0; i < 4; ++i) {
        q.v[i].x = corners[i][0];
        q.v[i].y = corners[i][1];
        q.v[i].z = 0.5f;
        q.v[i].col = color;
    }
    q.tex = 0;
    q.blend = BLEND_DEFAULT;
    // The reference is taken and released within the call, so nothing stays held between draws.
    HGE* engine = hgeCreate(HGE_VERSION);
    engine->Gfx_RenderQuad(&q);
    engine->Release();
}
