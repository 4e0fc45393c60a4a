// Persistent containers: values that many owners share and that each owner
// extends without disturbing the others. A copy of a container costs O(1);
// a change makes new nodes only along the path it touches and leaves every
// node that another copy may see as it was.
//
// PersistentList<T> is an append-only sequence (newest cell first): Append,
// Pop of the newest element and a walk in order of addition. PersistentMap<K,
// V> is an ordered map (a balanced tree with path copying): Find, Set and a
// walk in key order, O(log n) each step.
//
// Nodes are shared between threads only read-only; a container object itself
// belongs to one thread at a time, as any other value.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace quillmark::base {

template <class T>
class PersistentList {
  struct Cell {
    T value;
    std::shared_ptr<const Cell> next;
    size_t size;
    Cell(T v, std::shared_ptr<const Cell> n, size_t s) : value(std::move(v)), next(std::move(n)), size(s) {}
    // Long lists would release their cells one stack frame per cell; cells
    // that only this one held are released in a loop instead.
    ~Cell() {
      auto p = std::move(next);
      while (p != nullptr && p.use_count() == 1) {
        auto after = std::move(const_cast<Cell&>(*p).next);
        p = std::move(after);
      }
    }
  };

 public:
  PersistentList() = default;

  [[nodiscard]] size_t size() const { return head_ == nullptr ? 0 : head_->size; }
  [[nodiscard]] bool empty() const { return head_ == nullptr; }

  void Append(T value) { head_ = std::make_shared<const Cell>(std::move(value), head_, size() + 1); }
  // The newest element; the list must not be empty.
  [[nodiscard]] const T& Back() const { return head_->value; }
  // Drops the newest element; the list must not be empty.
  void PopBack() { head_ = head_->next; }
  void Clear() { head_ = nullptr; }

  // The elements in order of addition.
  [[nodiscard]] std::vector<T> Items() const {
    std::vector<T> out;
    out.reserve(size());
    for (const Cell* c = head_.get(); c != nullptr; c = c->next.get()) out.push_back(c->value);
    std::reverse(out.begin(), out.end());
    return out;
  }
  // Calls fn for each element, newest first.
  void ForEachNewestFirst(const std::function<void(const T&)>& fn) const {
    for (const Cell* c = head_.get(); c != nullptr; c = c->next.get()) fn(c->value);
  }
  // Calls fn for each element, newest first, until it returns true; whether
  // it did.
  [[nodiscard]] bool AnyNewestFirst(const std::function<bool(const T&)>& fn) const {
    for (const Cell* c = head_.get(); c != nullptr; c = c->next.get()) {
      if (fn(c->value)) return true;
    }
    return false;
  }
  // The elements added after older, newest first, into out; false when older
  // is not an earlier state of this list (an element it holds was dropped).
  [[nodiscard]] bool NewerThan(const PersistentList& older, std::vector<T>& out) const {
    for (const Cell* c = head_.get(); c != older.head_.get(); c = c->next.get()) {
      if (c == nullptr) return false;
      out.push_back(c->value);
    }
    return true;
  }
  // Whether both lists hold the very same cells.
  [[nodiscard]] bool SharesWith(const PersistentList& other) const { return head_ == other.head_; }

 private:
  std::shared_ptr<const Cell> head_;
};

template <class K, class V, class Less = std::less<K>>
class PersistentMap {
  struct Node;
  using NodePtr = std::shared_ptr<const Node>;
  struct Node {
    K key;
    V value;
    NodePtr left, right;
    int height;
    size_t size;
  };

 public:
  PersistentMap() = default;

  [[nodiscard]] size_t size() const { return root_ == nullptr ? 0 : root_->size; }
  [[nodiscard]] bool empty() const { return root_ == nullptr; }

  // The value of key, or null; valid while this map is not changed.
  [[nodiscard]] const V* Find(const K& key) const {
    const Node* n = root_.get();
    Less less;
    while (n != nullptr) {
      if (less(key, n->key)) {
        n = n->left.get();
      } else if (less(n->key, key)) {
        n = n->right.get();
      } else {
        return &n->value;
      }
    }
    return nullptr;
  }
  [[nodiscard]] bool Contains(const K& key) const { return Find(key) != nullptr; }

  // Binds key to value (replacing an earlier value).
  void Set(const K& key, V value) { root_ = insert(root_, key, std::move(value)); }

  // Calls fn for each entry in key order.
  void ForEach(const std::function<void(const K&, const V&)>& fn) const { walk(root_.get(), fn); }

 private:
  static int height(const NodePtr& n) { return n == nullptr ? 0 : n->height; }
  static size_t count(const NodePtr& n) { return n == nullptr ? 0 : n->size; }
  static NodePtr make(const K& key, V value, NodePtr left, NodePtr right) {
    int h = 1 + std::max(height(left), height(right));
    size_t s = 1 + count(left) + count(right);
    return std::make_shared<const Node>(Node{key, std::move(value), std::move(left), std::move(right), h, s});
  }
  // A node of key/value over l and r, rebalanced (the heights of l and r
  // differ by at most two).
  static NodePtr balance(const K& key, const V& value, const NodePtr& l, const NodePtr& r) {
    int d = height(l) - height(r);
    if (d > 1) {
      if (height(l->left) >= height(l->right)) {
        return make(l->key, l->value, l->left, make(key, value, l->right, r));
      }
      const NodePtr& lr = l->right;
      return make(lr->key, lr->value, make(l->key, l->value, l->left, lr->left), make(key, value, lr->right, r));
    }
    if (d < -1) {
      if (height(r->right) >= height(r->left)) {
        return make(r->key, r->value, make(key, value, l, r->left), r->right);
      }
      const NodePtr& rl = r->left;
      return make(rl->key, rl->value, make(key, value, l, rl->left), make(r->key, r->value, rl->right, r->right));
    }
    return make(key, value, l, r);
  }
  static NodePtr insert(const NodePtr& n, const K& key, V value) {
    if (n == nullptr) return make(key, std::move(value), nullptr, nullptr);
    Less less;
    if (less(key, n->key)) return balance(n->key, n->value, insert(n->left, key, std::move(value)), n->right);
    if (less(n->key, key)) return balance(n->key, n->value, n->left, insert(n->right, key, std::move(value)));
    return make(key, std::move(value), n->left, n->right);
  }
  static void walk(const Node* n, const std::function<void(const K&, const V&)>& fn) {
    if (n == nullptr) return;
    walk(n->left.get(), fn);
    fn(n->key, n->value);
    walk(n->right.get(), fn);
  }

  NodePtr root_;
};

}  // namespace quillmark::base
