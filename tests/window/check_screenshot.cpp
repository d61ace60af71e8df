// Checks two screenshots of the render test yard, one with the interface and one without:
// both must show a real picture (not one flat colour, a spread of colours), the panel of the
// interface must be where it was drawn in its colour, and the pictures must differ there
// while agreeing away from it.
//   check_screenshot WITH_UI.png WITHOUT_UI.png
#include <cmath>
#include <cstdio>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace {

struct Picture {
  int w = 0, h = 0;
  unsigned char* px = nullptr;
  const unsigned char* at(int x, int y) const { return px + (static_cast<long>(y) * w + x) * 3; }
};

bool load(const char* path, Picture& p) {
  int n = 0;
  p.px = stbi_load(path, &p.w, &p.h, &n, 3);
  if (!p.px) std::fprintf(stderr, "%s: cannot read (%s)\n", path, stbi_failure_reason());
  return p.px != nullptr;
}

bool notBlank(const Picture& p, const char* name) {
  double sum = 0, sq = 0;
  std::set<int> colours;
  long n = 0;
  for (int y = 0; y < p.h; y += 2)
    for (int x = 0; x < p.w; x += 2) {
      const unsigned char* c = p.at(x, y);
      double l = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
      sum += l;
      sq += l * l;
      n++;
      colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
    }
  double mean = sum / static_cast<double>(n), sd = std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
  std::printf("%s: %dx%d mean luminance %.1f, deviation %.1f, %zu colours\n", name, p.w, p.h, mean, sd, colours.size());
  if (sd < 12 || colours.size() < 200 || mean < 10 || mean > 245) {
    std::fprintf(stderr, "%s looks blank\n", name);
    return false;
  }
  return true;
}

double meanDiff(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  double s = 0;
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      for (int c = 0; c < 3; ++c) s += std::fabs(static_cast<double>(a.at(x, y)[c]) - b.at(x, y)[c]);
      n += 3;
    }
  return s / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: check_screenshot WITH_UI.png WITHOUT_UI.png\n");
    return 2;
  }
  Picture ui, plain;
  if (!load(argv[1], ui) || !load(argv[2], plain)) return 1;
  bool ok = notBlank(ui, argv[1]) && notBlank(plain, argv[2]);
  if (ui.w != 1280 || ui.h != 720 || plain.w != ui.w || plain.h != ui.h) {
    std::fprintf(stderr, "expected two 1280x720 pictures\n");
    return 1;
  }
  // The panel spans (40, 560)-(460, 690) from the top left; its left strip holds no text.
  const unsigned char* c = ui.at(48, 575);
  bool panel = std::abs(c[0] - 217) < 14 && std::abs(c[1] - 51) < 14 && std::abs(c[2] - 140) < 14;
  std::printf("panel pixel %d %d %d\n", c[0], c[1], c[2]);
  double inside = meanDiff(ui, plain, 40, 560, 460, 690);
  double outside = meanDiff(ui, plain, 300, 200, 1000, 500);
  std::printf("difference under the interface %.1f, away from it %.1f\n", inside, outside);
  if (!panel) std::fprintf(stderr, "the interface panel is not in the picture\n");
  if (inside < 40) std::fprintf(stderr, "the pictures do not differ where the interface is drawn\n");
  if (outside > 12) std::fprintf(stderr, "the pictures differ away from the interface\n");
  ok = ok && panel && inside >= 40 && outside <= 12;
  stbi_image_free(ui.px);
  stbi_image_free(plain.px);
  std::puts(ok ? "screenshot check passed" : "screenshot check FAILED");
  return ok ? 0 : 1;
}
