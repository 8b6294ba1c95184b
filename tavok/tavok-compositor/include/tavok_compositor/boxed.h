#pragma once
// Boxed<T>: an optional T kept on the heap and copied deeply, so that records that are rarely
// present cost one pointer where they are absent and still behave as plain values.

#include <memory>
#include <utility>

namespace tavok_compositor {

template <class T>
class Boxed {
public:
  Boxed() = default;
  explicit Boxed(T value) : m_ptr(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : m_ptr(other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) m_ptr = other.m_ptr ? std::make_unique<T>(*other.m_ptr) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;

  [[nodiscard]] bool has_value() const { return m_ptr != nullptr; }
  explicit operator bool() const { return has_value(); }
  [[nodiscard]] T* get() { return m_ptr.get(); }
  [[nodiscard]] const T* get() const { return m_ptr.get(); }
  T& operator*() { return *m_ptr; }
  const T& operator*() const { return *m_ptr; }
  T* operator->() { return m_ptr.get(); }
  const T* operator->() const { return m_ptr.get(); }

  // The held value, made with T's defaults when absent.
  T& get_or_create() {
    if (!m_ptr) m_ptr = std::make_unique<T>();
    return *m_ptr;
  }
  void reset() { m_ptr.reset(); }
  // Moves the value out and releases the allocation; absent when there was none.
  [[nodiscard]] std::unique_ptr<T> release() { return std::move(m_ptr); }
  void adopt(std::unique_ptr<T> p) { m_ptr = std::move(p); }

private:
  std::unique_ptr<T> m_ptr;
};

}  // namespace tavok_compositor
