// Shared records kept to be taken again, so that a rebuild of the same text allocates next to
// nothing for them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace rg {

// Shared records of one kind, kept to be taken again: a record is handed out again only
// while the pool is all that holds it, so a record something else still holds stays as it is.
template <typename T> class RecordPool {
  public:
    // The next record after those taken since the last rewind that nothing else holds (its
    // lists keep their room), or a new one.
    std::shared_ptr<T> take() {
        while (next_ < records_.size()) {
            const std::shared_ptr<T>& r = records_[next_++];
            if (r.use_count() == 1) return r;
        }
        records_.push_back(std::make_shared<T>());
        next_ = records_.size();
        return records_.back();
    }
    // Where a user of the records begins: records let go of since are taken again.
    void rewind() { next_ = 0; }

    // Calls f on every record nothing else holds.
    template <typename F> void eachfree(F f) {
        for (const std::shared_ptr<T>& r : records_)
            if (r.use_count() == 1) f(*r);
    }

  private:
    std::vector<std::shared_ptr<T>> records_;
    size_t next_ = 0;
};

} // namespace rg
