// A short message card over the screen that fades by itself: a save that
// worked, an address that could not be opened. What it says also goes to
// the log.
#pragma once

#include <string>

// Shows headline and detail (UTF-8) centred on (x, y) for `seconds`,
// replacing any notice still showing.
void ShowNotice(const std::string& headline, const std::string& detail, float x, float y, float seconds);
// Ages the notice; once per frame, whatever the scene.
void UpdateNotice(float dt);
// Over everything else, while the scene (and in a game the phase) it was
// shown in is showing.
void RenderNotice();
// The notice showing ("headline\ndetail"), empty when none or hidden; for
// the state dump.
std::string NoticeText();
