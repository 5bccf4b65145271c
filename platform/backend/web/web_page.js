// The browser half of the web backend (an emscripten JavaScript library):
// WebGL drawing of the frame's textured triangles, SVG art and text runs
// turned into textures, the page's pointer, touch, key and lifecycle events
// queued for the frame loop. The C++ half is web_renderer.cpp, web_input.cpp
// and web_runner.cpp; web_page.hpp declares these functions for it.

mergeInto(LibraryManager.library, {
  $SlotsPage__postset: 'SlotsPage.setup();',
  $SlotsPage: {
    gl: null,
    canvas: null,
    program: null,
    buffer: null,
    elements: null,
    loc: {},
    textures: [null],  // id -> {tex, ready, w, h}; 0 is "none"
    free: [],
    events: [],        // [kind, id, x, y] records for the frame loop
    textCanvas: null,
    textCtx: null,
    dpr: 1,
    setup: function() {},

    // Device pixels of the canvas's shown size (at most twice the CSS size:
    // more costs fill rate on a phone and shows nothing more).
    pixelRatio: function() {
      var r = window.devicePixelRatio || 1;
      return Math.max(1, Math.min(r, 2));
    },

    newId: function(entry) {
      if (SlotsPage.free.length) {
        var id = SlotsPage.free.pop();
        SlotsPage.textures[id] = entry;
        return id;
      }
      SlotsPage.textures.push(entry);
      return SlotsPage.textures.length - 1;
    },

    upload: function(entry, source) {
      var gl = SlotsPage.gl;
      entry.tex = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, entry.tex);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, true);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, source);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      entry.ready = true;
    },

    // CSS pixels of an event to the canvas's device pixels.
    at: function(e) {
      var r = SlotsPage.canvas.getBoundingClientRect();
      var sx = r.width > 0 ? SlotsPage.canvas.width / r.width : 1;
      var sy = r.height > 0 ? SlotsPage.canvas.height / r.height : 1;
      return [(e.clientX - r.left) * sx, (e.clientY - r.top) * sy];
    },

    push: function(kind, id, x, y) { SlotsPage.events.push([kind, id, x, y]); },

    listen: function() {
      var c = SlotsPage.canvas;
      // Kinds, as web_input.cpp reads them.
      var POINTER_DOWN = 1, POINTER_MOVE = 2, POINTER_UP = 3, TOUCH_DOWN = 4, TOUCH_MOVE = 5, TOUCH_UP = 6,
          KEY_DOWN = 7, KEY_UP = 8, TEXT = 9, BACK = 10;
      var fingers = {};  // pointerId -> finger number
      var finger = function(pid, allocate) {
        if (pid in fingers) return fingers[pid];
        if (!allocate) return -1;
        var used = {};
        for (var k in fingers) used[fingers[k]] = true;
        var n = 0;
        while (used[n]) n++;
        fingers[pid] = n;
        return n;
      };
      var pointer = function(kind) {
        return function(e) {
          var p = SlotsPage.at(e);
          if (e.pointerType === 'touch') {
            var down = kind === POINTER_DOWN;
            var id = finger(e.pointerId, down);
            if (id < 0) return;
            SlotsPage.push(kind + 3, id, p[0], p[1]);
            if (kind === POINTER_UP) delete fingers[e.pointerId];
          } else {
            if (e.button > 0 && kind !== POINTER_MOVE) return;  // the left button only
            SlotsPage.push(kind, 0, p[0], p[1]);
          }
          if (kind === POINTER_DOWN && c.setPointerCapture) {
            try { c.setPointerCapture(e.pointerId); } catch (err) {}
          }
          e.preventDefault();
        };
      };
      c.addEventListener('pointerdown', pointer(POINTER_DOWN));
      c.addEventListener('pointermove', pointer(POINTER_MOVE));
      c.addEventListener('pointerup', pointer(POINTER_UP));
      // A touch the browser took over (a scroll, a system gesture) ends where it was.
      c.addEventListener('pointercancel', pointer(POINTER_UP));
      // No long-press menu, no double-tap zoom, no scrolling the page under the game.
      c.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      c.addEventListener('touchstart', function(e) { e.preventDefault(); }, {passive: false});
      c.addEventListener('touchmove', function(e) { e.preventDefault(); }, {passive: false});

      var keys = {Escape: 0, Return: 2, Enter: 2, Backspace: 3, Tab: 8, ArrowLeft: 4, ArrowRight: 5, ArrowUp: 6,
                  ArrowDown: 7, BrowserBack: 0, GoBack: 0};
      var key = function(kind) {
        return function(e) {
          if (e.key === ' ' || e.code === 'Space') {
            if (kind === KEY_DOWN && !e.repeat) SlotsPage.push(KEY_DOWN, 100, 0, 0);  // the spin key
            e.preventDefault();
            return;
          }
          if (e.key in keys) {
            if (e.key === 'Backspace' && document.activeElement === SlotsPage.field) return;
            if (!(e.repeat && e.key !== 'Backspace')) SlotsPage.push(kind, keys[e.key], e.repeat ? 1 : 0, 0);
            e.preventDefault();
            return;
          }
          // While the text field below has the focus, its own input events carry the typing.
          if (document.activeElement === SlotsPage.field) return;
          if (kind === KEY_DOWN && e.key.length >= 1 && [...e.key].length === 1 && !e.ctrlKey && !e.metaKey) {
            SlotsPage.events.push([TEXT, 0, 0, 0, e.key]);
            e.preventDefault();
          }
        };
      };
      window.addEventListener('keydown', key(KEY_DOWN));
      window.addEventListener('keyup', key(KEY_UP));

      // A GUI text field (the player's name) takes typing from an invisible
      // field of the page's own, focused while the GUI field has the focus, so a
      // phone shows its keyboard. The field keeps one space in it: a phone's
      // backspace on an empty field sends nothing.
      var field = document.createElement('input');
      field.type = 'text';
      field.setAttribute('autocomplete', 'off');
      field.setAttribute('autocapitalize', 'off');
      field.setAttribute('aria-hidden', 'true');
      field.spellcheck = false;
      field.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;' +
                            'font-size:16px;pointer-events:none;';
      document.body.appendChild(field);
      SlotsPage.field = field;
      var reset = function() {
        field.value = ' ';
        try { field.setSelectionRange(1, 1); } catch (err) {}
      };
      field.addEventListener('input', function() {
        var v = field.value;
        if (v.length === 0) {
          SlotsPage.push(KEY_DOWN, 3, 0, 0);
          SlotsPage.push(KEY_UP, 3, 0, 0);
        } else if (v.length > 1) {
          SlotsPage.events.push([TEXT, 0, 0, 0, v.substring(1)]);
        }
        reset();
      });
      SlotsPage.typing = function(on) {
        if (on) {
          reset();
          field.focus({preventScroll: true});
        } else if (document.activeElement === field) {
          field.blur();
        }
      };

      // A phone's back button (and the browser's) goes back in the page's
      // history: one entry of our own is kept in front, so going back is the
      // game's back key and never leaves the page.
      if (window.history && history.pushState) {
        history.pushState({slots: 1}, '');
        window.addEventListener('popstate', function() {
          SlotsPage.push(BACK, 0, 0, 0);
          history.pushState({slots: 1}, '');
        });
      }

      document.addEventListener('visibilitychange', function() {
        Module['_slots_web_page_event'](document.hidden ? 1 : 2);
      });
      // Closing the tab (or the phone dropping it) saves like a quit.
      window.addEventListener('pagehide', function() { Module['_slots_web_page_event'](3); });
      // A page the browser kept after it was left has quit: coming back starts it afresh.
      window.addEventListener('pageshow', function(e) { if (e.persisted) location.reload(); });
    },
  },

  slots_page_open__deps: ['$SlotsPage'],
  slots_page_open: function() {
    var c = document.getElementById('canvas');
    if (!c) return 0;
    SlotsPage.canvas = c;
    var opts = {alpha: false, antialias: true, premultipliedAlpha: true, preserveDrawingBuffer: false,
                depth: false, stencil: false};
    var gl = c.getContext('webgl', opts) || c.getContext('experimental-webgl', opts);
    if (!gl) return 0;
    SlotsPage.gl = gl;
    gl.getExtension('OES_element_index_uint');
    var vs = 'attribute vec2 aPos; attribute vec2 aUv; attribute vec4 aColor; uniform vec2 uSize;' +
             'varying vec2 vUv; varying vec4 vColor;' +
             'void main() { vUv = aUv; vColor = vec4(aColor.rgb * aColor.a, aColor.a);' +
             '  gl_Position = vec4(aPos.x / uSize.x * 2.0 - 1.0, 1.0 - aPos.y / uSize.y * 2.0, 0.0, 1.0); }';
    var fs = 'precision mediump float; varying vec2 vUv; varying vec4 vColor; uniform sampler2D uTex;' +
             'void main() { gl_FragColor = texture2D(uTex, vUv) * vColor; }';
    var shader = function(type, src) {
      var s = gl.createShader(type);
      gl.shaderSource(s, src);
      gl.compileShader(s);
      if (!gl.getShaderParameter(s, gl.COMPILE_STATUS)) console.error('slots: shader: ' + gl.getShaderInfoLog(s));
      return s;
    };
    var p = gl.createProgram();
    gl.attachShader(p, shader(gl.VERTEX_SHADER, vs));
    gl.attachShader(p, shader(gl.FRAGMENT_SHADER, fs));
    gl.linkProgram(p);
    if (!gl.getProgramParameter(p, gl.LINK_STATUS)) return 0;
    gl.useProgram(p);
    SlotsPage.program = p;
    SlotsPage.loc = {pos: gl.getAttribLocation(p, 'aPos'), uv: gl.getAttribLocation(p, 'aUv'),
                     color: gl.getAttribLocation(p, 'aColor'), size: gl.getUniformLocation(p, 'uSize')};
    SlotsPage.buffer = gl.createBuffer();
    SlotsPage.elements = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, SlotsPage.buffer);
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, SlotsPage.elements);
    gl.enableVertexAttribArray(SlotsPage.loc.pos);
    gl.enableVertexAttribArray(SlotsPage.loc.uv);
    gl.enableVertexAttribArray(SlotsPage.loc.color);
    gl.vertexAttribPointer(SlotsPage.loc.pos, 2, gl.FLOAT, false, 32, 0);
    gl.vertexAttribPointer(SlotsPage.loc.uv, 2, gl.FLOAT, false, 32, 8);
    gl.vertexAttribPointer(SlotsPage.loc.color, 4, gl.FLOAT, false, 32, 16);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.ONE, gl.ONE_MINUS_SRC_ALPHA);
    gl.disable(gl.DEPTH_TEST);
    gl.disable(gl.CULL_FACE);
    SlotsPage.textCanvas = document.createElement('canvas');
    SlotsPage.textCtx = SlotsPage.textCanvas.getContext('2d');
    SlotsPage.listen();
    return 1;
  },

  // Sizes the canvas's pixels to its shown size; writes [width, height].
  slots_page_size__deps: ['$SlotsPage'],
  slots_page_size: function(out) {
    var c = SlotsPage.canvas;
    var r = SlotsPage.pixelRatio();
    var w = Math.max(1, Math.round(c.clientWidth * r)), h = Math.max(1, Math.round(c.clientHeight * r));
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
    }
    HEAP32[out >> 2] = w;
    HEAP32[(out >> 2) + 1] = h;
  },

  slots_page_begin__deps: ['$SlotsPage'],
  slots_page_begin: function(w, h) {
    var gl = SlotsPage.gl;
    gl.viewport(0, 0, w, h);
    gl.disable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.uniform2f(SlotsPage.loc.size, w, h);
    SlotsPage.height = h;
  },

  // Window pixels, top-left origin; a negative width lifts the clip.
  slots_page_clip__deps: ['$SlotsPage'],
  slots_page_clip: function(x, y, w, h) {
    var gl = SlotsPage.gl;
    if (w < 0) {
      gl.disable(gl.SCISSOR_TEST);
      return;
    }
    gl.enable(gl.SCISSOR_TEST);
    gl.scissor(x, SlotsPage.height - y - h, Math.max(0, w), Math.max(0, h));
  },

  // Triangles: `count` vertices of 8 floats (x, y, u, v, r, g, b, a) and
  // `indexCount` 32-bit indices, drawn with texture `id` (it must be ready).
  slots_page_draw__deps: ['$SlotsPage'],
  slots_page_draw: function(id, vertices, count, indices, indexCount) {
    var t = SlotsPage.textures[id];
    if (!t || !t.ready || indexCount <= 0) return;
    var gl = SlotsPage.gl;
    gl.bindTexture(gl.TEXTURE_2D, t.tex);
    gl.bufferData(gl.ARRAY_BUFFER, HEAPF32.subarray(vertices >> 2, (vertices >> 2) + count * 8), gl.STREAM_DRAW);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, HEAPU32.subarray(indices >> 2, (indices >> 2) + indexCount), gl.STREAM_DRAW);
    gl.drawElements(gl.TRIANGLES, indexCount, gl.UNSIGNED_INT, 0);
  },

  // A texture from RGBA bytes (straight alpha), ready at once.
  slots_page_pixels__deps: ['$SlotsPage'],
  slots_page_pixels: function(w, h, rgba) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var ctx = c.getContext('2d');
    var img = ctx.createImageData(w, h);
    img.data.set(HEAPU8.subarray(rgba, rgba + w * h * 4));
    ctx.putImageData(img, 0, 0);
    var entry = {tex: null, ready: false, w: w, h: h};
    SlotsPage.upload(entry, c);
    return SlotsPage.newId(entry);
  },

  // SVG text rasterised at w × h pixels by the browser. The id comes back at
  // once; the texture is ready when the picture has loaded (a few frames at
  // most), until then its draws are skipped. On failure `failed` is set.
  slots_page_svg__deps: ['$SlotsPage'],
  slots_page_svg: function(svg, len, w, h) {
    var text = UTF8ToString(svg, len);
    var entry = {tex: null, ready: false, failed: false, w: w, h: h};
    var id = SlotsPage.newId(entry);
    var img = new Image();
    var url = URL.createObjectURL(new Blob([text], {type: 'image/svg+xml'}));
    img.onload = function() {
      URL.revokeObjectURL(url);
      if (SlotsPage.textures[id] !== entry) return;  // dropped meanwhile
      var c = document.createElement('canvas');
      c.width = w;
      c.height = h;
      c.getContext('2d').drawImage(img, 0, 0, w, h);
      SlotsPage.upload(entry, c);
    };
    img.onerror = function() {
      URL.revokeObjectURL(url);
      entry.failed = true;
    };
    img.src = url;
    return id;
  },

  // 0 loading, 1 ready, -1 failed.
  slots_page_texture_state__deps: ['$SlotsPage'],
  slots_page_texture_state: function(id) {
    var t = SlotsPage.textures[id];
    if (!t) return -1;
    return t.ready ? 1 : (t.failed ? -1 : 0);
  },

  slots_page_free__deps: ['$SlotsPage'],
  slots_page_free: function(id) {
    var t = SlotsPage.textures[id];
    if (!t) return;
    if (t.tex) SlotsPage.gl.deleteTexture(t.tex);
    SlotsPage.textures[id] = null;
    SlotsPage.free.push(id);
  },

  // Text: the CSS font for a family ("DejaVuSans", "DejaVuSans-Bold", ...; the
  // page loads them as web fonts), a style (0 normal, 1 bold, 2 italic, 3 both)
  // and a size in pixels.
  $slotsFont: function(family, style, px) {
    return (style & 2 ? 'italic ' : '') + (style & 1 ? 'bold ' : '') + px + 'px "' + family + '", "DejaVuSans", sans-serif';
  },

  slots_page_text_width__deps: ['$SlotsPage', '$slotsFont'],
  slots_page_text_width: function(family, style, px, text) {
    var ctx = SlotsPage.textCtx;
    ctx.font = slotsFont(UTF8ToString(family), style, px);
    return ctx.measureText(UTF8ToString(text)).width;
  },

  // Writes [ascent, line height] of the font in pixels.
  slots_page_font_metrics__deps: ['$SlotsPage', '$slotsFont'],
  slots_page_font_metrics: function(family, style, px, out) {
    var ctx = SlotsPage.textCtx;
    ctx.font = slotsFont(UTF8ToString(family), style, px);
    var m = ctx.measureText('ÁgjÉ|');
    var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.93;
    var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.24;
    HEAPF32[out >> 2] = Math.ceil(ascent);
    HEAPF32[(out >> 2) + 1] = Math.ceil(ascent) + Math.ceil(descent);
  },

  // One run of text in white on a transparent texture; writes [width, height].
  slots_page_text__deps: ['$SlotsPage', '$slotsFont'],
  slots_page_text: function(family, style, px, text, out) {
    var font = slotsFont(UTF8ToString(family), style, px);
    var s = UTF8ToString(text);
    var ctx = SlotsPage.textCtx;
    ctx.font = font;
    var m = ctx.measureText('ÁgjÉ|');
    var ascent = Math.ceil(m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.93);
    var descent = Math.ceil(m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.24);
    var w = Math.max(1, Math.ceil(ctx.measureText(s).width) + 2), h = Math.max(1, ascent + descent);
    var c = SlotsPage.textCanvas;
    c.width = w;
    c.height = h;
    ctx.font = font;  // resizing a canvas resets its state
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = '#fff';
    ctx.clearRect(0, 0, w, h);
    ctx.fillText(s, 0, ascent);
    var entry = {tex: null, ready: false, w: w, h: h};
    SlotsPage.upload(entry, c);
    HEAPF32[out >> 2] = w;
    HEAPF32[(out >> 2) + 1] = h;
    return SlotsPage.newId(entry);
  },

  // The bars a viewport of another shape leaves beside the game's screen are
  // filled with the scene's own picture: the frame is blurred (scaled down in
  // steps) and its edge next to each bar is drawn out across the bar, dimming
  // towards the canvas's edge. The colours run on past the game's edge with no
  // seam, and nothing there looks like something to press. (x, y, w, h) is the
  // game's screen in window pixels, top-left origin; the frame is drawn.
  slots_page_fill_edges__deps: ['$SlotsPage'],
  slots_page_fill_edges: function(x, y, w, h) {
    var S = SlotsPage, gl = S.gl;
    var W = S.canvas.width, H = S.canvas.height;
    var texture = function(tw, th) {
      var t = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, t);
      if (tw) gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, tw, th, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      return t;
    };
    if (!S.edge) {
      S.edge = {full: texture(0, 0), fbo: gl.createFramebuffer(),
                steps: [{w: 150, h: 256}, {w: 48, h: 80}, {w: 16, h: 28}]};
      S.edge.steps.forEach(function(st) { st.tex = texture(st.w, st.h); });
    }
    var E = S.edge;
    // corners: [x, y, u, v, shade] clockwise from the top-left.
    var quad = function(tex, c) {
      var f = [];
      c.forEach(function(p) { f.push(p[0], p[1], p[2], p[3], p[4], p[4], p[4], 1); });
      gl.bindTexture(gl.TEXTURE_2D, tex);
      gl.bufferData(gl.ARRAY_BUFFER, new Float32Array(f), gl.STREAM_DRAW);
      gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, new Uint32Array([0, 1, 2, 0, 2, 3]), gl.STREAM_DRAW);
      gl.drawElements(gl.TRIANGLES, 6, gl.UNSIGNED_INT, 0);
    };
    gl.disable(gl.SCISSOR_TEST);
    gl.disable(gl.BLEND);
    gl.bindTexture(gl.TEXTURE_2D, E.full);
    gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGB, x, H - y - h, w, h, 0);  // the canvas has no alpha
    // Copies keep GL's bottom-up rows: their top is v = 1 all along. The
    // shader puts y = 0 at the top, which in a framebuffer is its last row,
    // so each step stays bottom-up as the one before it.
    var from = E.full;
    gl.bindFramebuffer(gl.FRAMEBUFFER, E.fbo);
    E.steps.forEach(function(st) {
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, st.tex, 0);
      gl.viewport(0, 0, st.w, st.h);
      gl.uniform2f(S.loc.size, st.w, st.h);
      quad(from, [[0, 0, 0, 1, 1], [st.w, 0, 1, 1, 1], [st.w, st.h, 1, 0, 1], [0, st.h, 0, 0, 1]]);
      from = st.tex;
    });
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, W, H);
    gl.uniform2f(S.loc.size, W, H);
    var last = E.steps[E.steps.length - 1];
    var top = 1 - 0.5 / last.h, bottom = 0.5 / last.h, left = 0.5 / last.w, right = 1 - 0.5 / last.w;
    var seam = 0.85, rim = 0.45;
    if (y > 0) quad(from, [[x, 0, 0, top, rim], [x + w, 0, 1, top, rim], [x + w, y, 1, top, seam], [x, y, 0, top, seam]]);
    if (y + h < H)
      quad(from, [[x, y + h, 0, bottom, seam], [x + w, y + h, 1, bottom, seam], [x + w, H, 1, bottom, rim],
                  [x, H, 0, bottom, rim]]);
    if (x > 0) quad(from, [[0, y, left, 1, rim], [x, y, left, 1, seam], [x, y + h, left, 0, seam], [0, y + h, left, 0, rim]]);
    if (x + w < W)
      quad(from, [[x + w, y, right, 1, seam], [W, y, right, 1, rim], [W, y + h, right, 0, rim],
                  [x + w, y + h, right, 0, seam]]);
    gl.enable(gl.BLEND);
  },

  // The page's input since the last call, as records of 4 floats (kind, id,
  // x, y); typed text goes to `text` (NUL-separated, UTF-8). Returns the count.
  slots_page_poll__deps: ['$SlotsPage'],
  slots_page_poll: function(out, max, text, textMax) {
    var n = 0, tp = 0;
    var ev = SlotsPage.events;
    var i = 0;
    for (; i < ev.length && n < max; i++) {
      var e = ev[i];
      if (e.length > 4) {
        var bytes = lengthBytesUTF8(e[4]) + 1;
        if (tp + bytes > textMax) break;
        stringToUTF8(e[4], text + tp, bytes);
        tp += bytes;
      }
      HEAPF32[(out >> 2) + n * 4] = e[0];
      HEAPF32[(out >> 2) + n * 4 + 1] = e[1];
      HEAPF32[(out >> 2) + n * 4 + 2] = e[2];
      HEAPF32[(out >> 2) + n * 4 + 3] = e[3];
      n++;
    }
    SlotsPage.events = ev.slice(i);
    return n;
  },

  // A GUI text field took (1) or gave up (0) the focus.
  slots_page_typing__deps: ['$SlotsPage'],
  slots_page_typing: function(on) {
    if (SlotsPage.typing) SlotsPage.typing(!!on);
  },

  slots_page_open_url: function(url) {
    window.open(UTF8ToString(url), '_blank', 'noopener');
  },

  // The page's clock in milliseconds (for frame times).
  slots_page_now: function() { return performance.now(); },

  // The game quit (a page cannot close itself): the shell says so.
  slots_page_ended: function() {
    if (typeof Module['onGameEnded'] === 'function') Module['onGameEnded']();
  },

  // Tells the page's shell the game is showing (it takes the loading note away).
  slots_page_ready: function() {
    if (typeof Module['onGameReady'] === 'function') Module['onGameReady']();
  },
});
