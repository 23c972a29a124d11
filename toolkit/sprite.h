// A rectangle cut out of a texture, drawn as one textured quad with a
// hotspot, per-corner colour and depth, a blend mode and optional mirroring.
#pragma once

#include "engine/hge.h"

class Sprite {
public:
    // (x, y, w, h): the source rectangle in texture pixels; w and h are also
    // the drawn size. The texture may be 0; the sprite never frees it.
    Sprite(HTEXTURE texture, float x, float y, float w, float h);
    // Copies share the texture and take their own engine reference.
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite& other);
    virtual ~Sprite();

    // Draws the picture with its hotspot at (x, y).
    void render(float x, float y);
    // Draws the picture into (x1, y1)-(x2, y2); the hotspot plays no part.
    void renderStretched(float x1, float y1, float x2, float y2);

    // Swaps textures keeping the source rectangle's pixel position.
    void setTexture(HTEXTURE texture);
    // A new source rectangle; the mirroring in force carries over. With
    // adjustSize false the drawn size stays as it was.
    void setTextureRect(float x, float y, float w, float h, bool adjustSize = true);
    void setFlip(bool flipX, bool flipY);
    // One corner (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left),
    // or all four with -1.
    void setColor(DWORD color, int vertex = -1);
    void setZ(float z, int vertex = -1);

    float getWidth() const { return width; }
    float getHeight() const { return height; }
    HTEXTURE getTexture() const { return quad.tex; }
    DWORD getColor(int vertex = 0) const { return quad.v[vertex & 3].col; }
    float getZ(int vertex = 0) const { return quad.v[vertex & 3].z; }
    bool getFlipX() const { return flipX; }
    bool getFlipY() const { return flipY; }
    float getSourceX() const { return sourceX; }
    float getSourceY() const { return sourceY; }
    // The quad as it was last drawn (texture coordinates always current).
    const hgeQuad& getQuad() const { return quad; }

    float hotX = 0;  // hotspot, pixels from the picture's top-left corner
    float hotY = 0;
    int blend = BLEND_DEFAULT;

protected:
    // Texture coordinates of the source rectangle (x, y, w, h), unmirrored.
    void setTexCoords(float x, float y, float w, float h);
    // Re-applies the mirroring in force after the coordinates were reset.
    void reapplyFlip();

    hgeQuad quad;
    float sourceX, sourceY;
    float width, height;
    float textureWidth, textureHeight;
    bool flipX = false, flipY = false;
    HGE* engine;
};

// A rectangle of one colour (0xAARRGGBB, alpha-blended) from (left, top) to
// (right, bottom): shades and marks drawn without a picture.
void RenderFilledRect(float left, float top, float right, float bottom, DWORD color);
// The colour with its own alpha scaled by `alpha` (held to 0..1): for
// drawing that fades in or out.
DWORD ScaleAlpha(DWORD color, float alpha);
// A solid quad with these corners (x, y), in order around it.
void RenderFilledQuad(const float (&corners)[4][2], DWORD color);
