// The piece of key '9': a tree of characters growing from the centre of the screen. Each typed
// character becomes a child of the current one and then current, so plain typing reads as a
// straight line; typing after moving back with the arrows branches the text, and the children
// of a character fan out evenly around their parent's direction, turning smoothly into place.
// Backspace removes the current character and hands its children to its parent.
//
// Drawing and freeing walk the tree without recursion, so a chain as long as any paste can
// make costs no call-stack depth.
#pragma once

#include "pieces/piece.h"

// Links that have nothing to point at point to the node itself: a leaf is its own first child,
// the first and last children are their own previous and next siblings, the root its own parent.
struct TreeNode {
  uint8_t character;
  TreeNode* firstChild;
  TreeNode* nextSibling;
  TreeNode* prevSibling;
  TreeNode* parent;
  float angle;        // degrees relative to the parent's direction, eased toward targetAngle
  float targetAngle;  // set by LayoutChildren
  int32_t childCount;
};

class TreePiece : public Piece {
 public:
  static constexpr int8_t kId = 9;

  TreePiece();
  ~TreePiece() override;
  void Draw() override;
  void Key(int32_t code) override;
  // Frees the node, its descendants and its following siblings with theirs.
  virtual void FreeSubtree(TreeNode* node);
  // Appends a new child holding the code's low byte after the parent's last child; returns it.
  virtual TreeNode* AddChild(TreeNode* parent, int32_t code);
  // Draws the node, its descendants and its following siblings.
  virtual void DrawSubtree(TreeNode* node);
  // A node with all links to itself, angles 0 and no children; the caller sets its character.
  virtual TreeNode* NewNode();
  // Removes the node and hands its children to its parent; nothing for the root.
  virtual void DeleteNode(TreeNode* node);
  // Spreads the target angles of the node's children evenly around its direction.
  virtual void LayoutChildren(TreeNode* node);

 private:
  friend struct PieceProbe<TreePiece>;

  struct State {
    TreeNode* root;     // holds a space; lives as long as the piece
    TreeNode* current;  // where the cursor stands
  };

  void SiblingStep(bool forward);

  State state;
};
