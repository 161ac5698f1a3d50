// Tree code shared by processes and display objects. Both records begin with
// the same four links: next sibling (+0x00), previous sibling (+0x04), first
// child (+0x08) and parent (+0x0C); siblings are sorted by an unsigned
// priority, highest first, new records after equal ones.
#pragma once

#include <cstdint>
#include <vector>

#include "boot/process/system_work.h"
#include "game/kit.h"

namespace game::boot::tree_detail {

inline constexpr uint32_t kNext = 0x00;
inline constexpr uint32_t kPrev = 0x04;
inline constexpr uint32_t kFirstChild = 0x08;
inline constexpr uint32_t kParent = 0x0C;

// One of the engine core's 100-entry walk stacks in guest memory. Pending
// entries beyond the hundredth are kept aside for the rest of the walk
// instead of running over the words that follow the stack.
class WalkStack {
public:
    WalkStack(const Guest& g, uint32_t base) : g_(g), base_(base) {}
    bool empty() const { return depth_ == 0; }
    void push(uint32_t node) {
        if (depth_ < system_work::kWalkStackEntries) {
            g_.w32(base_ + 4 * depth_, node);
        } else {
            overflow_.push_back(node);
        }
        depth_++;
    }
    uint32_t pop() {
        depth_--;
        if (depth_ >= system_work::kWalkStackEntries) {
            const uint32_t node = overflow_.back();
            overflow_.pop_back();
            return node;
        }
        return g_.u32(base_ + 4 * depth_);
    }

private:
    const Guest& g_;
    uint32_t base_;
    uint32_t depth_ = 0;
    std::vector<uint32_t> overflow_;
};

// Links the new record n into the sibling list whose first node is the anchor
// a, by the priority word at kPriority. Returns the node that n was placed
// after by the walk along the list, or 0 when n went before the anchor.
template <uint32_t kPriority>
uint32_t link_by_priority(const Guest& g, uint32_t a, uint32_t n) {
    const uint32_t pn = g.u32(n + kPriority);
    if (g.u32(a + kPriority) < pn) {
        const uint32_t before = g.u32(a + kPrev);
        const uint32_t parent = g.u32(a + kParent);
        g.w32(n + kNext, a);
        g.w32(n + kPrev, before);
        g.w32(n + kParent, parent);
        g.w32(a + kPrev, n);
        if (before != 0) g.w32(before + kNext, n);
        if (parent != 0 && g.u32(parent + kFirstChild) == a) g.w32(parent + kFirstChild, n);
        return 0;
    }
    uint32_t p = a;
    uint32_t b = g.u32(a + kNext);
    while (b != 0 && !(g.u32(b + kPriority) < pn)) {
        p = b;
        b = g.u32(b + kNext);
    }
    g.w32(n + kNext, b);
    g.w32(n + kPrev, p);
    g.w32(n + kParent, g.u32(p + kParent));
    g.w32(p + kNext, n);
    if (b != 0) g.w32(b + kPrev, n);
    return p;
}

// Walks in pre-order from the start node through its children and its
// following siblings, with pending siblings on a walk stack. Each node's next
// sibling is read before the visit (which may free the node and overwrite
// it) and its first child after. Returns the first node for which the visit
// returns true, or 0.
template <typename Visit>
uint32_t walk_pre_order(const Guest& g, uint32_t start, uint32_t stack_base, Visit visit) {
    WalkStack stack(g, stack_base);
    uint32_t node = start;
    while (node != 0) {
        const uint32_t sibling = g.u32(node + kNext);
        if (visit(node)) return node;
        const uint32_t child = g.u32(node + kFirstChild);
        if (child != 0) {
            if (sibling != 0) stack.push(sibling);
            node = child;
        } else if (sibling != 0) {
            node = sibling;
        } else if (!stack.empty()) {
            node = stack.pop();
        } else {
            node = 0;
        }
    }
    return 0;
}

// Frees a detached subtree in pre-order from its first node, parents before
// children, through the guest routine free_one (one record per call).
inline void free_subtree(const Guest& g, uint32_t first, uint32_t stack_base, uint32_t free_one) {
    walk_pre_order(g, first, stack_base, [&](uint32_t node) {
        call(g.rdram(), g.ctx(), free_one, node);
        return false;
    });
}

}  // namespace game::boot::tree_detail
