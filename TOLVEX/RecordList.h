#pragma once
// The records of a table in table order: addressed by index (0 to count - 1) and found by their number.

#include <cstddef>
#include <vector>

template <typename Record> class RecordList {
public:
    int Count() const { return static_cast<int>(records_.size()); }
    bool IsIndex(int index) const { return index >= 0 && index < Count(); }
    const Record& At(int index) const { return records_[static_cast<size_t>(index)]; }
    Record& At(int index) { return records_[static_cast<size_t>(index)]; }

    // Inserts record at index 0..count (negative: at the end). Throws std::bad_alloc with the list unchanged.
    void Insert(int index, const Record& record) {
        const size_t at = index < 0 ? records_.size() : static_cast<size_t>(index);
        records_.insert(records_.begin() + static_cast<std::ptrdiff_t>(at), record);
    }
    // Appends a zeroed record and returns it.
    Record& Append() { return records_.emplace_back(); }
    void Reserve(size_t count) { records_.reserve(records_.size() + count); }
    void Erase(int index) { records_.erase(records_.begin() + index); }
    void Clear() { records_.clear(); }

    // The lowest index whose number equals number; -1 when none does.
    int Find(int number) const {
        for (int i = 0; i < Count(); ++i) {
            if (At(i).number == number) {
                return i;
            }
        }
        return -1;
    }

    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    std::vector<Record> records_;
};
