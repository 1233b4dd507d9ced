/*
 * Answers questions about the logged host calls. Argument readers fall back to 0 or empty text on
 * a bad index or type, and the log queries return copies that later calls leave unchanged.
 */
#include "engine/calllog.hpp"

namespace rg {

double HostCall::num(size_t i) const {
    if (i >= args.size()) return 0;
    if (auto* d = std::get_if<double>(&args[i])) return *d;
    if (auto* b = std::get_if<bool>(&args[i])) return *b ? 1 : 0;
    return 0;
}

std::string HostCall::text(size_t i) const {
    if (i >= args.size()) return "";
    if (auto* s = std::get_if<std::string>(&args[i])) return *s;
    return "";
}

std::vector<HostCall> CallLog::of(const std::string& fn) const {
    std::vector<HostCall> out;
    for (const auto& c : calls_)
        if (c.fn == fn) out.push_back(c);
    return out;
}

size_t CallLog::count(const std::string& fn) const {
    size_t n = 0;
    for (const auto& c : calls_)
        if (c.fn == fn) ++n;
    return n;
}

std::vector<HostCall> CallLog::since(size_t mark) const {
    // A mark taken before clear() may lie past the end, and forming that iterator would be
    // undefined.
    if (mark >= calls_.size()) return {};
    return {calls_.begin() + static_cast<long>(mark), calls_.end()};
}

} // namespace rg
