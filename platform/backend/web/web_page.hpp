#pragma once
// The functions of web_page.js (the page's WebGL, art, text and events), as
// the C++ half of the web backend calls them. Textures are numbers the page
// hands out; 0 is none.
#include <cstdint>

extern "C" {
// Takes the page's <canvas id="canvas"> and its WebGL context; 0 when there is none.
int slots_page_open();
// Fits the canvas's pixels to its shown size and writes them to size[0], size[1].
void slots_page_size(int* size);
void slots_page_begin(int width, int height);
// Later draws only inside this rectangle (window pixels, top-left origin); width < 0: anywhere.
void slots_page_clip(int x, int y, int width, int height);
// 8 floats per vertex: x, y (window pixels), u, v, r, g, b, a.
void slots_page_draw(int texture, const float* vertices, int count, const uint32_t* indices, int indexCount);
// RGBA bytes, straight alpha; ready at once.
int slots_page_pixels(int width, int height, const uint8_t* rgba);
// SVG text rasterised at width × height; ready a little later.
int slots_page_svg(const char* svg, int length, int width, int height);
// 0 loading, 1 ready, -1 failed.
int slots_page_texture_state(int texture);
void slots_page_free(int texture);
// style: 1 bold | 2 italic.
float slots_page_text_width(const char* family, int style, int px, const char* text);
void slots_page_font_metrics(const char* family, int style, int px, float* ascentAndHeight);
int slots_page_text(const char* family, int style, int px, const char* text, float* size);
// Records of 4 floats (kind, id, x, y); typed texts NUL-separated into `text`.
int slots_page_poll(float* records, int max, char* text, int textMax);
void slots_page_open_url(const char* url);
// A GUI text field has the focus (1) or not (0): the page's keyboard field follows.
void slots_page_typing(int on);
double slots_page_now();
void slots_page_ready();
}

namespace eng::web {

// The kinds of slots_page_poll's records.
enum PageEvent : int {
  kPagePointerDown = 1,
  kPagePointerMove = 2,
  kPagePointerUp = 3,
  kPageTouchDown = 4,
  kPageTouchMove = 5,
  kPageTouchUp = 6,
  kPageKeyDown = 7,
  kPageKeyUp = 8,
  kPageText = 9,
  kPageBack = 10,
};

// The page's key numbers (web_page.js) and the spin key.
enum PageKey : int {
  kPageEscape = 0,
  kPageReturn = 2,
  kPageBackspace = 3,
  kPageLeft = 4,
  kPageRight = 5,
  kPageUp = 6,
  kPageDown = 7,
  kPageTab = 8,
  kPageSpin = 100,
};

}  // namespace eng::web
