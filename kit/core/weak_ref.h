// Weak references for code that goes on after raising a notification. Listeners run
// synchronously and may hide, remove or replace the sender, attach a new tree or destroy the
// window; whatever is used after a dispatch is looked at through one of these first.
#pragma once

#include <memory>

namespace DuiLib {

// Embedded in an object that can be watched; it dies with its owner.
class CLifeToken {
 public:
  CLifeToken() : token_(std::make_shared<char>()) {}
  CLifeToken(const CLifeToken&) = delete;
  CLifeToken& operator=(const CLifeToken&) = delete;
  std::weak_ptr<char> Watch() const { return token_; }

 private:
  std::shared_ptr<char> token_;
};

// Null once the object is destroyed (an object made later at the same address is not it).
template <typename T>
class CWeakRef {
 public:
  CWeakRef() = default;
  CWeakRef(T* object) : object_(object) {  // NOLINT: implicit on purpose
    if (object) life_ = object->LifeToken().Watch();
  }
  T* Get() const { return life_.expired() ? nullptr : object_; }
  explicit operator bool() const { return Get() != nullptr; }

 private:
  T* object_ = nullptr;
  std::weak_ptr<char> life_;
};

}  // namespace DuiLib
