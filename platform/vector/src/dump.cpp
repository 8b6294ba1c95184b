/*
 * Renders a scene's encoding as text, one line per Path tag. Dumper::run walks the path tags in
 * order, keeping the current transform, style and the path text built so far, and moves separate
 * cursors through transforms, styles, path data, draw tags and draw data. At each Path tag it
 * picks a line kind from the draw tag and the glyph flag (layer end, layer or luminance mask,
 * blurred rectangle, glyph run, stroke, fill), then clears the path text and the glyph flag. Brush
 * text looks up gradient stops and image sizes in the resource patches through a cursor that only
 * moves forward.
 */
#include "platform/vector/dump.h"

#include <bit>
#include <cstdio>

namespace platform::vector {
namespace {

// %g keeps at most six significant digits: 0.5 prints "0.5" and 1234567 prints "1.23457e+06".
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Path and draw data hold floats as raw 32-bit words, so they are read back by bit pattern.
float f(std::uint32_t w) {
  return std::bit_cast<float>(w);
}

std::string words(const std::uint32_t* w, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += (i ? " " : "") + num(f(w[i]));
  return out;
}

// A value outside the listed cases prints "?".
const char* mix_name(Mix m) {
  switch (m) {
  case Mix::Normal:
    return "normal";
  case Mix::Multiply:
    return "multiply";
  case Mix::Screen:
    return "screen";
  case Mix::Overlay:
    return "overlay";
  case Mix::Darken:
    return "darken";
  case Mix::Lighten:
    return "lighten";
  case Mix::ColorDodge:
    return "color_dodge";
  case Mix::ColorBurn:
    return "color_burn";
  case Mix::HardLight:
    return "hard_light";
  case Mix::SoftLight:
    return "soft_light";
  case Mix::Difference:
    return "difference";
  case Mix::Exclusion:
    return "exclusion";
  case Mix::Hue:
    return "hue";
  case Mix::Saturation:
    return "saturation";
  case Mix::Color:
    return "color";
  case Mix::Luminosity:
    return "luminosity";
  case Mix::Clip:
    return "clip";
  }
  return "?";
}

const char* compose_name(Compose c) {
  switch (c) {
  case Compose::Clear:
    return "clear";
  case Compose::Copy:
    return "copy";
  case Compose::Dest:
    return "dest";
  case Compose::SrcOver:
    return "src_over";
  case Compose::DestOver:
    return "dest_over";
  case Compose::SrcIn:
    return "src_in";
  case Compose::DestIn:
    return "dest_in";
  case Compose::SrcOut:
    return "src_out";
  case Compose::DestOut:
    return "dest_out";
  case Compose::SrcAtop:
    return "src_atop";
  case Compose::DestAtop:
    return "dest_atop";
  case Compose::Xor:
    return "xor";
  case Compose::Plus:
    return "plus";
  case Compose::PlusLighter:
    return "plus_lighter";
  }
  return "?";
}

// Only 0 and 1 are named. Every other value prints "round", so 2 and 3 look the same.
const char* join_name(std::uint32_t j) {
  return j == 0 ? "bevel" : j == 1 ? "miter" : "round";
}
const char* cap_name(std::uint32_t c) {
  return c == 0 ? "butt" : c == 1 ? "square" : "round";
}

struct Dumper {
  const Encoding& e;
  std::string out;
  // Index of the first patch not yet matched. Scans start here and move it past each match, so
  // each patch is matched at most once and in order.
  std::size_t patch = 0;

  // Takes the first Ramp patch at or after the cursor whose draw-data offset matches. Each stop is
  // written as " offset:(r g b a)". With no match it returns "" and leaves the cursor where it
  // was.
  std::string stops(std::uint32_t dd_offset) {
    const auto& patches = e.resources.patches;
    for (std::size_t i = patch; i < patches.size(); ++i) {
      if (patches[i].kind == PatchKind::Ramp && patches[i].draw_data_offset == dd_offset) {
        std::string s;
        for (std::uint32_t k = patches[i].stops_start; k < patches[i].stops_end; ++k) {
          const auto& st = e.resources.color_stops[k];
          s += " " + num(st.offset) + ":(" + num(st.color.r) + " " + num(st.color.g) + " " +
               num(st.color.b) + " " + num(st.color.a) + ")";
        }
        patch = i + 1;
        return s;
      }
    }
    return "";
  }

  // Gradients and images skip two leading words. A gradient's geometry follows (four words, six
  // for radial), then a six-word brush transform. An image has its alpha in word 2.
  std::string brush(DrawTag tag, const std::uint32_t* dd, std::uint32_t off) {
    switch (tag) {
    case DrawTag::Color:
      return "color(" + words(dd, 4) + ")";
    case DrawTag::LinearGradient:
      return "linear(" + words(dd + 2, 4) + ")" + stops(off) + " brush(" + words(dd + 6, 6) + ")";
    case DrawTag::RadialGradient:
      return "radial(" + words(dd + 2, 6) + ")" + stops(off) + " brush(" + words(dd + 8, 6) + ")";
    case DrawTag::SweepGradient:
      return "sweep(" + words(dd + 2, 4) + ")" + stops(off) + " brush(" + words(dd + 6, 6) + ")";
    case DrawTag::Image: {
      std::string s = "image";
      for (std::size_t i = patch; i < e.resources.patches.size(); ++i) {
        const auto& p = e.resources.patches[i];
        if (p.kind == PatchKind::Image && p.draw_data_offset == off) {
          s += "(" + std::to_string(p.image.width) + "x" + std::to_string(p.image.height) + ")";
          patch = i + 1;
          break;
        }
      }
      return s + " alpha=" + num(f(dd[2])) + " brush(" + words(dd + 3, 6) + ")";
    }
    // Tags handled directly by run() give no brush text.
    default:
      return "";
    }
  }

  void run() {
    Transform32 t;
    Style style;
    // ti, si and di index transforms, styles and draw tags. dd is a word offset into draw data and
    // pd a word index into path data.
    std::size_t ti = 0, si = 0, di = 0, dd = 0, pd = 0;
    std::string path;
    bool glyphs = false;
    std::size_t run = 0;
    // Each point takes two words. A CubicTo with pd=4 prints three x,y pairs and leaves pd at 10.
    auto pt = [&](int n) {
      for (int i = 0; i < n; ++i) {
        path += (i ? " " : "") + num(f(e.path_data[pd])) + "," + num(f(e.path_data[pd + 1]));
        pd += 2;
      }
    };
    for (std::uint8_t tag : e.path_tags) {
      switch (PathTag(tag)) {
      // The transform and style stay in effect for every later path until the next such tag.
      case PathTag::Transform:
        t = e.transforms[ti++];
        break;
      case PathTag::Style:
        style = e.styles[si++];
        break;
      case PathTag::MoveTo:
        path += " M";
        pt(1);
        break;
      case PathTag::LineTo:
        path += " L";
        pt(1);
        break;
      case PathTag::QuadTo:
        path += " Q";
        pt(2);
        break;
      case PathTag::CubicTo:
        path += " C";
        pt(3);
        break;
      case PathTag::Close:
        path += " Z";
        break;
      case PathTag::Glyphs:
        glyphs = true;
        break;
      case PathTag::Path: {
        auto dtag = DrawTag(e.draw_tags[di]);
        const std::uint32_t* data = e.draw_data.data() + dd;
        std::string xf = " xf(" + num(t.m[0]) + " " + num(t.m[1]) + " " + num(t.m[2]) + " " +
                         num(t.m[3]) + " " + num(t.m[4]) + " " + num(t.m[5]) + ")";
        std::string rule = style.fill_rule() == Fill::EvenOdd ? "evenodd" : "nonzero";
        if (dtag == DrawTag::EndClip) {
          out += "end_layer\n";
        } else if (dtag == DrawTag::BeginClip) {
          // Other than the luminance-mask value, data[0] packs the mix in bits 8–15 and the
          // compose in bits 0–7. For example, 0x0103 gives mix 1 and compose 3.
          if (data[0] == kLuminanceMaskBlend)
            out += "luminance_mask alpha=" + num(f(data[1]));
          else
            out += std::string("layer blend=") + mix_name(Mix((data[0] >> 8) & 0xff)) + "/" +
                   compose_name(Compose(data[0] & 0xff)) + " alpha=" + num(f(data[1]));
          out += " " + rule + xf + path + "\n";
        } else if (dtag == DrawTag::BlurredRoundedRect) {
          // Colour is in words 0–3, the rectangle in 4–7, the radius in 8 and the deviation in 9.
          out += "blur rect(" + words(data + 4, 4) + ") radius=" + num(f(data[8])) +
                 " sd=" + num(f(data[9])) + " color(" + words(data, 4) + ")" + xf + "\n";
        } else if (glyphs) {
          // Glyph runs are taken strictly in order, one per glyph-flagged Path tag, on a counter
          // separate from di.
          const GlyphRun& g = e.resources.glyph_runs[run++];
          out += "glyphs size=" + num(g.font_size) +
                 " n=" + std::to_string(g.glyphs_end - g.glyphs_start) + " " +
                 brush(dtag, data, std::uint32_t(dd)) + xf + "\n";
        } else if (style.is_stroke()) {
          // The join is in bits 2–3 and the caps in bits 4–5 and 6–7. The miter limit sits in the
          // top 16 bits in 1/64 units, so 256 prints miter=4.
          out += "stroke w=" + num(f(style.line_width)) +
                 " join=" + join_name((style.flags >> 2) & 3) +
                 " caps=" + cap_name((style.flags >> 4) & 3) + "/" +
                 cap_name((style.flags >> 6) & 3) + " miter=" + num((style.flags >> 16) / 64.0) +
                 " " + brush(dtag, data, std::uint32_t(dd)) + xf + path + "\n";
        } else {
          out += "fill " + rule + " " + brush(dtag, data, std::uint32_t(dd)) + xf + path + "\n";
        }
        // Every Path tag, EndClip included, uses one draw tag and its draw data. This keeps dd in
        // step with di.
        dd += draw_data_size(dtag);
        ++di;
        path.clear();
        glyphs = false;
        break;
      }
      }
    }
  }
};

} // namespace

// Each line ends in a newline, and an encoding with no Path tags gives an empty string.
std::string dump(const Scene& scene) {
  Dumper d{scene.encoding()};
  d.run();
  return d.out;
}

} // namespace platform::vector
