// The tree piece: typing grows a chain, arrows move the cursor through the tree, branches fan
// out, backspace hands children to the parent; the iterative drawing matches the recursive form
// transform for transform, also past the transform stack's capacity, and long pastes draw and
// free without exhausting any stack.
#include "pieces/tree_piece.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "drawn_paths.h"
#include "piece_test_support.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "tests/support/piece_probe.h"

namespace {

// DrawSubtree exactly as the tree's drawing is defined: recursing once for every first-child
// and every next-sibling link.
class RecursiveTree : public TreePiece {
 public:
  void DrawSubtree(TreeNode* node) override {
    if (node->angle != node->targetAngle) node->angle += (node->targetAngle - node->angle) * 0.33333334f;
    if (node->angle != 0) {
      PushTransform();
      Rotate(node->angle, 0, 0, 1);
    }
    Translate(0.7f, 0, 0);
    DrawGlyph(node->character);
    if (node == StateOf<TreePiece>(*this).current) DrawCursor(ElapsedMs(), -0.15f, 0.3f, 0, 0.65f, -1, 0);
    if (node->firstChild != node) DrawSubtree(node->firstChild);
    if (node->angle != 0)
      PopTransform();
    else
      Translate(-0.7f, 0, 0);
    if (node->nextSibling != node) DrawSubtree(node->nextSibling);
  }
};

// Key codes, from texts (typed byte by byte), single codes and earlier scripts.
using Script = std::vector<int32_t>;
void Append(Script& out, int32_t code) { out.push_back(code); }
void Append(Script& out, const char* text) {
  for (; *text; ++text) out.push_back(int32_t(uint8_t(*text)));
}
void Append(Script& out, const Script& keys) { out.insert(out.end(), keys.begin(), keys.end()); }
template <typename... Parts>
Script Keys(const Parts&... parts) {
  Script out;
  (Append(out, parts), ...);
  return out;
}
constexpr int32_t L = KEY_LEFT, U = KEY_UP, R = KEY_RIGHT, D = KEY_DOWN, BS = KEY_BACKSPACE;

void Play(TreePiece& piece, const Script& script) {
  for (int32_t code : script) piece.Key(code);
}

// The characters below the root: each node, then its children in brackets.
std::string Shape(const TreeNode* node) {
  std::string out;
  for (const TreeNode* child = node->firstChild; child != node;) {
    out += char(child->character);
    if (child->firstChild != child) {
      out += '[';
      out += Shape(child);
      out += ']';
    }
    if (child->nextSibling == child) break;
    child = child->nextSibling;
  }
  return out;
}

std::vector<float> TargetAngles(const TreeNode* node) {
  std::vector<float> out;
  for (const TreeNode* child = node->firstChild; child != node; child = child->nextSibling) {
    out.push_back(child->targetAngle);
    if (child->nextSibling == child) break;
  }
  return out;
}

// Every link of every node agrees with its neighbours' (walked without recursion); returns the
// number of nodes.
int64_t CheckLinks(const TreeNode* root) {
  int64_t nodes = 0;
  std::vector<const TreeNode*> pending = {root};
  EXPECT_EQ(root->parent, root);
  EXPECT_EQ(root->nextSibling, root);
  EXPECT_EQ(root->prevSibling, root);
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    ++nodes;
    int32_t count = 0;
    if (node->firstChild != node) {
      const TreeNode* child = node->firstChild;
      EXPECT_EQ(child->prevSibling, child);
      for (;;) {
        ++count;
        EXPECT_EQ(child->parent, node);
        pending.push_back(child);
        if (child->nextSibling == child) break;
        EXPECT_EQ(child->nextSibling->prevSibling, child);
        child = child->nextSibling;
      }
    }
    EXPECT_EQ(count, node->childCount);
  }
  return nodes;
}

class TreePieceTest : public PieceFixture {
 protected:
  std::unique_ptr<TreePiece> piece = std::make_unique<TreePiece>();
  auto& State() { return StateOf(*piece); }
};

TEST_F(TreePieceTest, NewPieceDrawsOnlyTheCursorAroundTheRootRightOfTheCentre) {
  Drawing drawing = ReadDrawing(Frame(*piece));
  EXPECT_TRUE(drawing.strokes.empty());
  ASSERT_EQ(drawing.polygons.size(), 2u);  // the filled box, as two triangles
  Box box = BoxOf(drawing.polygons);
  // x from (0.7 - 0.15) * 0.02 to (0.7 + 0.65) * 0.02, y from -0.02 to 0.006, in world units.
  EXPECT_NEAR(box.left, 512 + 0.011 * 768, 1);
  EXPECT_NEAR(box.right, 512 + 0.027 * 768, 1);
  EXPECT_NEAR(box.top, 384 - 0.02 * 768, 1);
  EXPECT_NEAR(box.bottom, 384 + 0.006 * 768, 1);
  EXPECT_EQ(renderer.transformDepth, 0);
  At(500);
  EXPECT_EQ(ReadDrawing(Frame(*piece)).strokes.size(), 4u);  // the outline
}

TEST_F(TreePieceTest, TypedLettersStandInAStraightLine) {
  Type(*piece, "lllll");
  EXPECT_EQ(Shape(State().root), "l[l[l[l[l]]]]");
  EXPECT_EQ(State().current->parent->parent->parent->parent->parent, State().root);
  Drawing drawing = ReadDrawing(Frame(*piece));
  ASSERT_EQ(drawing.glyphs.size(), 5u);  // the root's blank leaves no strokes
  const double step = 0.7 * 0.02 * 768;
  for (int k = 1; k <= 5; ++k) {
    // 'l' runs from x 0 to 0.5 and up to 0.82 above its baseline, which stays on the centre row.
    Box box = BoxOf(drawing.glyphs[size_t(k - 1)]);
    EXPECT_NEAR(box.left, 512 + step * (k + 1), 1) << k;
    EXPECT_NEAR(box.right, 512 + step * (k + 1) + 0.5 * 0.02 * 768, 1) << k;
    EXPECT_NEAR(box.bottom, 384, 1) << k;
    EXPECT_NEAR(box.top, 384 - 0.82 * 0.02 * 768, 1) << k;
  }
  // The cursor, filled, stands around the last letter.
  EXPECT_NEAR(BoxOf(drawing.polygons).left, 512 + step * 6 - 0.15 * 0.02 * 768, 1);
}

TEST_F(TreePieceTest, TypingBehindTheEndBranchesAtMinusAndPlus60) {
  Type(*piece, "abcde");
  piece->Key(L);
  piece->Key(L);
  EXPECT_EQ(State().current->character, 'c');
  Type(*piece, "x");
  EXPECT_EQ(Shape(State().root), "a[b[c[d[e]x]]]");
  const TreeNode* c = State().current->parent;
  EXPECT_EQ(TargetAngles(c), (std::vector<float>{-60, 60}));
  EXPECT_EQ(c->firstChild->angle, 0);
  Frame(*piece);
  EXPECT_EQ(c->firstChild->angle, -20);  // a third of the way per frame
  EXPECT_EQ(State().current->angle, 20);
  for (int i = 0; i < 60; ++i) Frame(*piece);
  // The old branch turns upward to the right, the new letter downward to the right.
  Drawing drawing = ReadDrawing(Frame(*piece));
  ASSERT_EQ(drawing.glyphs.size(), 6u);  // a, b, c, d, e, x
  const Box cBox = BoxOf(drawing.glyphs[2]), dBox = BoxOf(drawing.glyphs[3]), xBox = BoxOf(drawing.glyphs[5]);
  EXPECT_GT(dBox.right, cBox.right);
  EXPECT_LT(dBox.CentreY(), cBox.CentreY() - 5);
  EXPECT_GT(xBox.right, cBox.right);
  EXPECT_GT(xBox.CentreY(), cBox.CentreY() + 5);
  EXPECT_EQ(renderer.transformDepth, 0);
}

TEST_F(TreePieceTest, LayoutSpreadsChildrenEvenly) {
  const std::vector<std::vector<float>> expected = {
      {0}, {-60, 60}, {-90, 0, 90}, {-108, -36, 36, 108}};
  for (size_t n = 1; n <= expected.size(); ++n) {
    if (n > 1) piece->Key(L);
    Type(*piece, "k");
    EXPECT_EQ(TargetAngles(State().root), expected[n - 1]) << n;
  }
}

TEST_F(TreePieceTest, KeysEditAndMoveThroughTheTree) {
  // The root with three children x, y, z; then the root with three chains abc, def, ghi.
  const Script three = Keys("x", L, "y", L, "z");
  const Script chains = Keys("abc", L, L, L, "def", L, L, L, "ghi");
  struct Case {
    const char* name;
    Script keys;
    std::string shape;
    char current;  // the root's blank for the root
    std::vector<float> rootTargets;
  } cases[] = {
      {"backspace at the root", Keys(BS), "", ' ', {}},
      {"left at the root", Keys(L), "", ' ', {}},
      {"right on a leaf", Keys("ab", R), "a[b]", 'b', {0}},
      {"right to the first child", Keys("ab", L, L, R), "a[b]", 'a', {0}},
      {"up and down in a chain", Keys("abc", L, U, D), "a[b[c]]", 'b', {0}},
      {"enter adds a child", Keys("a\r"), "a[\r]", '\r', {0}},
      {"delete the last child", Keys(three, BS), "xy", ' ', {-60, 60}},
      {"delete the middle child", Keys(three, U, BS), "xz", ' ', {-60, 60}},
      {"delete the first child", Keys(three, U, U, BS), "yz", ' ', {-60, 60}},
      {"delete an only child with children", Keys("ab", L, BS), "b", ' ', {0}},
      // b has children c, d and a has another child e: b's children go behind e.
      {"delete a branching node",
       Keys("ab", L, "e", L, R, "c", L, "d", L, BS),
       "a[ecd]", 'a', {0}},
      {"down climbs to the next branch", Keys(chains, U, R, R, D), "a[b[c]]d[e[f]]g[h[i]]", 'g',
       {-90, 0, 90}},
      {"down from the last goes round", Keys(chains, D), "a[b[c]]d[e[f]]g[h[i]]", 'a', {-90, 0, 90}},
      {"up from the first goes round", Keys(chains, D, U), "a[b[c]]d[e[f]]g[h[i]]", 'g', {-90, 0, 90}},
      {"down at a branching root", Keys(chains, L, L, L, D), "a[b[c]]d[e[f]]g[h[i]]", 'a',
       {-90, 0, 90}},
      {"up at a branching root", Keys(chains, L, L, L, U), "a[b[c]]d[e[f]]g[h[i]]", ' ',
       {-90, 0, 90}},
      {"up and down at an unbranched root", Keys("ab", L, L, U, D), "a[b]", ' ', {0}},
  };
  for (const Case& c : cases) {
    TreePiece tree;
    Play(tree, c.keys);
    EXPECT_EQ(Shape(StateOf(tree).root), c.shape) << c.name;
    EXPECT_EQ(char(StateOf(tree).current->character), c.current) << c.name;
    EXPECT_EQ(TargetAngles(StateOf(tree).root), c.rootTargets) << c.name;
    CheckLinks(StateOf(tree).root);
  }
}

TEST_F(TreePieceTest, DeletedBranchesKeepTurningFromWhereTheyStood) {
  // b's children c (at -60) and d (at 60) move to a and are spread again: e -90, c 0, d 90.
  Play(*piece, Keys("ab", L, "e", L, R, "c", L, "d"));
  for (int i = 0; i < 3; ++i) Frame(*piece);
  TreeNode* b = State().root->firstChild->firstChild;
  TreeNode* c = b->firstChild;
  const float angleBefore = c->angle;
  piece->Key(L);
  piece->Key(BS);
  EXPECT_EQ(TargetAngles(State().root->firstChild), (std::vector<float>{-90, 0, 90}));
  EXPECT_EQ(c->angle, angleBefore);
}

Script BranchyScript() {
  // Branches at several depths, a deletion, an invisible child, navigation back and forth.
  return Keys("abcde", L, L, "xy", U, "q", L, L, "r\r", L, L, L, "s", L, L, "t", D, BS, "uv");
}

TEST_F(TreePieceTest, IterativeDrawingMatchesTheRecursiveForm) {
  const Script scripts[] = {
      {},
      Keys("straight"),
      Keys("ab", L, "c"),
      BranchyScript(),
  };
  for (const Script& script : scripts) {
    TreePiece iterative;
    RecursiveTree recursive;
    Play(iterative, script);
    Play(recursive, script);
    // Angles easing, then resting at their targets (non-zero and exactly zero), at both phases
    // of the cursor.
    for (int frame = 0; frame < 80; ++frame) {
      At(uint32_t(frame * 60));
      const std::string expected = Frame(recursive);
      ASSERT_EQ(Frame(iterative), expected) << "frame " << frame;
    }
    // A node whose siblings were taken away turns back toward 0.
    Play(iterative, Keys(L, BS));
    Play(recursive, Keys(L, BS));
    for (int frame = 0; frame < 5; ++frame) {
      const std::string expected = Frame(recursive);
      ASSERT_EQ(Frame(iterative), expected) << "after delete, frame " << frame;
    }
    EXPECT_EQ(renderer.transformDepth, 0);
  }
}

// A ladder of branchings: each level's second child carries the next level, so the levels'
// turns nest.
void BuildLadder(TreePiece& piece, int levels) {
  for (int i = 0; i < levels; ++i) {
    piece.Key('a');
    piece.Key(KEY_LEFT);
    piece.Key('b');
  }
}

TEST_F(TreePieceTest, TurnsNestedPastTheTransformStackAreDrawnTheSame) {
  constexpr int kLevels = 12;
  TreePiece shallow, deep;
  BuildLadder(shallow, kLevels);
  BuildLadder(deep, kLevels);
  const std::string expected = Frame(shallow);
  // The same frame drawn with the stack nearly full: the last levels' pushes find no room.
  const int32_t startDepth = kTransformStackSize - 5;
  for (int32_t i = 0; i < startDepth; ++i) PushTransform();
  const TransformState before = renderer.transformState;
  EXPECT_EQ(Frame(deep), expected);
  EXPECT_EQ(renderer.transformDepth, startDepth);
  EXPECT_EQ(std::memcmp(&renderer.transformState, &before, sizeof before), 0);
  for (int32_t i = 0; i < startDepth; ++i) PopTransform();
}

TEST_F(TreePieceTest, LongPastesDrawAndFreeWithoutExhaustingAStack) {
  // A chain of 70,000 characters, line ends and bytes above 127 among them.
  std::string text;
  while (text.size() < 70000) text += "tree\r\n\xe9 ";
  text.resize(70000);
  Paste(*piece, text);
  EXPECT_EQ(CheckLinks(State().root), 70001);
  EXPECT_EQ(State().current->character, uint8_t(text.back()));
  piece->Draw();
  EXPECT_EQ(renderer.transformDepth, 0);
  piece->Key(BS);
  piece->Key('z');
  piece->Draw();
  piece.reset();

  // 70,000 nested branchings: more turns at once than the transform stack has entries.
  auto ladder = std::make_unique<TreePiece>();
  BuildLadder(*ladder, 70000);
  EXPECT_EQ(CheckLinks(StateOf(*ladder).root), 140001);
  const TransformState before = renderer.transformState;
  for (int frame = 0; frame < 2; ++frame) ladder->Draw();
  EXPECT_EQ(renderer.transformDepth, 0);
  EXPECT_EQ(std::memcmp(&renderer.transformState, &before, sizeof before), 0);
}

}  // namespace
