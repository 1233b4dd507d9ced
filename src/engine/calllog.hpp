// The record of every host_ call the game logic made, with its arguments, in order.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace rg {

using HostArg = std::variant<std::monostate, bool, double, std::string>;

struct HostCall {
    std::string fn;
    std::vector<HostArg> args;

    double num(size_t i) const;       // argument i as a number (0 when it is not one)
    std::string text(size_t i) const; // argument i as text ("" when it is not text)
};

class CallLog {
  public:
    void add(HostCall call) { calls_.push_back(std::move(call)); }
    void clear() { calls_.clear(); }
    const std::vector<HostCall>& all() const { return calls_; }
    // Calls of one function, in order.
    std::vector<HostCall> of(const std::string& fn) const;
    size_t count(const std::string& fn) const;
    // Position to pass to since(): calls made after it.
    size_t mark() const { return calls_.size(); }
    std::vector<HostCall> since(size_t mark) const;

  private:
    std::vector<HostCall> calls_;
};

} // namespace rg
