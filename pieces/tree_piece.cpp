#include "pieces/tree_piece.h"

#include <vector>

#include "pieces/clock.h"
#include "pieces/cursor.h"
#include "render/text/stroke_font.h"
#include "render/geometry/transform.h"

namespace {

bool HasChildren(const TreeNode* node) { return node->firstChild != node; }
bool HasNextSibling(const TreeNode* node) { return node->nextSibling != node; }

TreeNode* LastChild(TreeNode* parent) {
  TreeNode* child = parent->firstChild;
  while (HasNextSibling(child)) child = child->nextSibling;
  return child;
}

}  // namespace

TreePiece::TreePiece() : Piece(kId) {
  state.root = NewNode();
  state.root->character = ' ';
  state.current = state.root;
}

TreePiece::~TreePiece() { FreeSubtree(state.root); }

void TreePiece::Draw() {
  PushTransform();
  Scale(0.02f, 0.02f, 1);
  DrawSubtree(state.root);
  PopTransform();
}

TreeNode* TreePiece::NewNode() {
  TreeNode* node = new TreeNode;
  node->character = 0;
  node->firstChild = node->nextSibling = node->prevSibling = node->parent = node;
  node->angle = 0;
  node->targetAngle = 0;
  node->childCount = 0;
  return node;
}

void TreePiece::FreeSubtree(TreeNode* node) {
  // Seen as a binary tree (first child on the left, next sibling on the right), a node with a
  // left side is rotated right until it has none, then freed and its right side taken next: the
  // nodes are freed one by one with no stack at all.
  while (node) {
    if (HasChildren(node)) {
      TreeNode* child = node->firstChild;
      node->firstChild = HasNextSibling(child) ? child->nextSibling : node;
      child->nextSibling = node;
      node = child;
    } else {
      TreeNode* next = HasNextSibling(node) ? node->nextSibling : nullptr;
      delete node;
      node = next;
    }
  }
}

TreeNode* TreePiece::AddChild(TreeNode* parent, int32_t code) {
  TreeNode* node = NewNode();
  node->character = uint8_t(code);
  if (HasChildren(parent)) {
    TreeNode* last = LastChild(parent);
    last->nextSibling = node;
    node->prevSibling = last;
  } else {
    parent->firstChild = node;
  }
  node->parent = parent;
  ++parent->childCount;
  LayoutChildren(parent);
  return node;
}

void TreePiece::DrawSubtree(TreeNode* node) {
  // The walk of the recursive form, step for step: a node is entered (eased, turned, stepped,
  // drawn), its children are drawn, it is left (turn popped or step undone), and its next
  // sibling follows. The nodes whose children are being drawn are the parent chain of the node
  // at hand, so climbing `parent` stands in for returning from the recursion.
  //
  // A node with a turn holds a transform-stack entry while its subtree is drawn. Past the
  // stack's capacity PushTransform still counts but keeps nothing, so the state of every such
  // level is kept here and put back after its pop: the picture stays right at any depth.
  std::vector<TransformState> keptStates;
  int64_t depth = 0;  // levels below `node`
  TreeNode* n = node;
  for (;;) {
    if (n->angle != n->targetAngle) n->angle += (n->targetAngle - n->angle) * 0.33333334f;
    if (n->angle != 0) {
      if (TransformStackFull()) keptStates.push_back(CurrentTransform());
      PushTransform();
      Rotate(n->angle, 0, 0, 1);
    }
    Translate(StrokeFont::kAdvance, 0, 0);
    DrawGlyph(n->character);
    if (n == state.current) DrawCursor(ElapsedMs(), -0.15f, 0.3f, 0, 0.65f, -1, 0);
    if (HasChildren(n)) {
      n = n->firstChild;  // the children start from this node's position and direction
      ++depth;
      continue;
    }
    // Leave this node, and every parent whose last child has just been left.
    for (;;) {
      if (n->angle != 0) {
        PopTransform();
        if (TransformStackFull()) {
          SetTransform(keptStates.back());
          keptStates.pop_back();
        }
      } else {
        Translate(-StrokeFont::kAdvance, 0, 0);
      }
      if (HasNextSibling(n)) {
        n = n->nextSibling;  // siblings all start from their parent's position
        break;
      }
      if (depth == 0) return;
      n = n->parent;
      --depth;
    }
  }
}

void TreePiece::DeleteNode(TreeNode* node) {
  if (node == state.root) return;
  TreeNode* parent = node->parent;
  const bool first = node->prevSibling == node, last = !HasNextSibling(node);
  if (first && last) {
    parent->firstChild = parent;
  } else if (first) {
    parent->firstChild = node->nextSibling;
    node->nextSibling->prevSibling = node->nextSibling;
  } else if (last) {
    node->prevSibling->nextSibling = node->prevSibling;
  } else {
    node->prevSibling->nextSibling = node->nextSibling;
    node->nextSibling->prevSibling = node->prevSibling;
  }
  --parent->childCount;
  if (HasChildren(node)) {
    // The children keep their order and subtrees and go behind the parent's other children.
    TreeNode* firstMoved = node->firstChild;
    if (HasChildren(parent)) {
      TreeNode* lastChild = LastChild(parent);
      lastChild->nextSibling = firstMoved;
      firstMoved->prevSibling = lastChild;
    } else {
      parent->firstChild = firstMoved;
    }
    for (TreeNode* child = firstMoved;; child = child->nextSibling) {
      child->parent = parent;
      if (!HasNextSibling(child)) break;
    }
    parent->childCount += node->childCount;
  }
  LayoutChildren(parent);
  delete node;
}

void TreePiece::LayoutChildren(TreeNode* node) {
  const int32_t n = node->childCount;
  if (n == 0) return;
  // One child points straight on; two get -60 and 60; three -90, 0 and 90.
  const float step = 360.0f / float(n + 1);
  float target = step - 180.0f;
  for (TreeNode* child = node->firstChild;; child = child->nextSibling) {
    child->targetAngle = target;
    target += step;
    if (!HasNextSibling(child)) break;
  }
}

void TreePiece::SiblingStep(bool forward) {
  // Moves among the siblings of the nearest branching at or above the cursor.
  TreeNode* start = state.current;
  while (state.current->parent->childCount < 2) {
    state.current = state.current->parent;
    if (state.current == state.root) {
      state.current = start;
      return;
    }
  }
  if (forward) {
    state.current = HasNextSibling(state.current) ? state.current->nextSibling : state.current->parent->firstChild;
  } else if (state.current->prevSibling != state.current) {
    state.current = state.current->prevSibling;
  } else {
    // The first child goes round to the last; the root, its own only sibling, stays.
    while (HasNextSibling(state.current)) state.current = state.current->nextSibling;
  }
}

void TreePiece::Key(int32_t code) {
  switch (code) {
    case KEY_BACKSPACE:
      if (state.current != state.root) {
        TreeNode* parent = state.current->parent;
        DeleteNode(state.current);
        state.current = parent;
      }
      return;
    case KEY_LEFT:
      state.current = state.current->parent;
      return;
    case KEY_RIGHT:
      state.current = state.current->firstChild;
      return;
    case KEY_UP:
      SiblingStep(false);
      return;
    case KEY_DOWN:
      SiblingStep(true);
      return;
    default:
      state.current = AddChild(state.current, code);
  }
}
