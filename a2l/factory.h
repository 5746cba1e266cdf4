#pragma once

class Node;

// The keyword factories. A block's grammar entry maps each keyword that may stand inside the block to the
// factory of the keyword's class; the block's loop asks that factory for a new object built on the block, and
// the object's constructor reads the keyword's own text. So no code switches over keywords.
//
// There is one factory object per keyword class, Factory<Node, X> for a block class and Factory<Item, X> for a
// one-line class: Factory<T, X>::instance. It holds no state and is constant-initialised, so it exists before
// any grammar refers to it and parses in several threads share it freely.
template <class T>
class FactoryPlant {
public:
    virtual ~FactoryPlant() = default;
    // A new object of the keyword class, built on parent; the caller owns it (and hands it to parent at once).
    virtual T* createInstance(Node* parent) const = 0;

protected:
    constexpr FactoryPlant() = default;
};

template <class T, class X>
class Factory final : public FactoryPlant<T> {
public:
    constexpr Factory() = default;
    T* createInstance(Node* parent) const override { return new X(parent); }

    static const Factory instance;
};

template <class T, class X>
const Factory<T, X> Factory<T, X>::instance{};
