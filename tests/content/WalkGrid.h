#pragma once
// A coarse stand-in for a navigation mesh, for testing level layouts: the solid greybox boxes
// under a root rasterised on a grid. A cell is walkable at the top of a solid box covering
// its centre when nothing solid touching the cell rises into the space above it (from a
// climbable step up to a person's height); walkable cells join their four neighbours when
// the height between them is climbable. Walls, desks and railings therefore cut the grid the
// way they cut an agent's path.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "content/level/GreyboxShape.h"
#include "content/level/LevelKit.h"
#include "platform/core/GameObject.h"

namespace hvtest {

class WalkGrid {
 public:
  static constexpr float kClimb = 0.4f;
  static constexpr float kHeight = 1.8f;

  WalkGrid(hv::GameObject& root, content::Rect area, float cell = 0.2f) : area_(area), cell_(cell) {
    nx_ = static_cast<int>(std::ceil(area.width() / cell));
    nz_ = static_cast<int>(std::ceil(area.depth() / cell));
    cover_.resize(static_cast<std::size_t>(nx_ * nz_));
    touch_.resize(cover_.size());
    for (content::GreyboxShape* s : root.getComponentsInChildren<content::GreyboxShape>()) {
      if (!s->blocksAgents()) continue;
      hv::Bounds b = s->worldBounds();
      boxes_.push_back(b);
      rasterise(static_cast<int>(boxes_.size()) - 1, b);
    }
    buildNodes();
    label();
  }

  // The walkable node nearest to `p` (horizontally within `radius`, vertically within `dy`
  // of p.y), or -1.
  int nodeNear(hv::Vec3 p, float radius, float dy) const {
    int best = -1;
    float bestD = 1e9f;
    int r = static_cast<int>(std::ceil(radius / cell_));
    int ci = cellX(p.x), cj = cellZ(p.z);
    for (int j = cj - r; j <= cj + r; ++j)
      for (int i = ci - r; i <= ci + r; ++i) {
        if (i < 0 || j < 0 || i >= nx_ || j >= nz_) continue;
        float cx = area_.x0 + (static_cast<float>(i) + 0.5f) * cell_, cz = area_.z0 + (static_cast<float>(j) + 0.5f) * cell_;
        float d = std::hypot(cx - p.x, cz - p.z);
        if (d > radius) continue;
        for (int n : cellNodes_[static_cast<std::size_t>(j * nx_ + i)]) {
          if (std::fabs(nodes_[static_cast<std::size_t>(n)].height - p.y) > dy) continue;
          if (d < bestD) bestD = d, best = n;
        }
      }
    return best;
  }
  bool connected(int a, int b) const { return a >= 0 && b >= 0 && component_[static_cast<std::size_t>(a)] == component_[static_cast<std::size_t>(b)]; }
  float height(int node) const { return nodes_[static_cast<std::size_t>(node)].height; }
  std::size_t nodeCount() const { return nodes_.size(); }

 private:
  struct Node {
    int cell;
    float height;
  };

  int cellX(float x) const { return static_cast<int>(std::floor((x - area_.x0) / cell_)); }
  int cellZ(float z) const { return static_cast<int>(std::floor((z - area_.z0) / cell_)); }

  void rasterise(int index, const hv::Bounds& b) {
    hv::Vec3 lo = b.min(), hi = b.max();
    int i0 = std::max(0, cellX(lo.x)), i1 = std::min(nx_ - 1, cellX(hi.x));
    int j0 = std::max(0, cellZ(lo.z)), j1 = std::min(nz_ - 1, cellZ(hi.z));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        auto c = static_cast<std::size_t>(j * nx_ + i);
        touch_[c].push_back(index);
        float cx = area_.x0 + (static_cast<float>(i) + 0.5f) * cell_, cz = area_.z0 + (static_cast<float>(j) + 0.5f) * cell_;
        if (cx >= lo.x && cx <= hi.x && cz >= lo.z && cz <= hi.z) cover_[c].push_back(index);
      }
  }

  void buildNodes() {
    cellNodes_.resize(cover_.size());
    for (std::size_t c = 0; c < cover_.size(); ++c) {
      std::vector<float> tops;
      for (int b : cover_[c]) tops.push_back(boxes_[static_cast<std::size_t>(b)].max().y);
      std::sort(tops.begin(), tops.end());
      for (std::size_t k = 0; k < tops.size(); ++k) {
        float t = tops[k];
        if (k + 1 < tops.size() && tops[k + 1] - t < 0.05f) continue;  // a thin layer on top wins
        bool clear = true;
        for (int b : touch_[c]) {
          const hv::Bounds& bb = boxes_[static_cast<std::size_t>(b)];
          if (bb.max().y > t + kClimb && bb.min().y < t + kHeight) {
            clear = false;
            break;
          }
        }
        if (!clear) continue;
        cellNodes_[c].push_back(static_cast<int>(nodes_.size()));
        nodes_.push_back({static_cast<int>(c), t});
      }
    }
  }

  void label() {
    component_.assign(nodes_.size(), -1);
    int next = 0;
    for (std::size_t start = 0; start < nodes_.size(); ++start) {
      if (component_[start] >= 0) continue;
      std::deque<int> q{static_cast<int>(start)};
      component_[start] = next;
      while (!q.empty()) {
        const Node n = nodes_[static_cast<std::size_t>(q.front())];
        q.pop_front();
        int i = n.cell % nx_, j = n.cell / nx_;
        const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
          int ii = i + di[k], jj = j + dj[k];
          if (ii < 0 || jj < 0 || ii >= nx_ || jj >= nz_) continue;
          for (int m : cellNodes_[static_cast<std::size_t>(jj * nx_ + ii)]) {
            if (component_[static_cast<std::size_t>(m)] >= 0) continue;
            if (std::fabs(nodes_[static_cast<std::size_t>(m)].height - n.height) > kClimb) continue;
            component_[static_cast<std::size_t>(m)] = next;
            q.push_back(m);
          }
        }
      }
      next++;
    }
  }

  content::Rect area_;
  float cell_;
  int nx_ = 0, nz_ = 0;
  std::vector<hv::Bounds> boxes_;
  std::vector<std::vector<int>> cover_, touch_, cellNodes_;
  std::vector<Node> nodes_;
  std::vector<int> component_;
};

}  // namespace hvtest
