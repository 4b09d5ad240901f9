#pragma once
// Values handed to templates: a non-owning view of a C++ object.
//
// Supported C++ types: int64_t, bool, std::string, std::vector<T> of a
// supported T, and records.  A record type declares its fields once:
//
//   struct Plan { int64_t Serie = 0; std::string Nazwa; std::string data_t; };
//   template <> struct tmpl::Describe<Plan> {
//       static constexpr auto fields = std::make_tuple(
//           tmpl::field("Serie", &Plan::Serie),
//           tmpl::field("Nazwa", &Plan::Nazwa),
//           tmpl::hidden("data_t", &Plan::data_t));
//   };
//
// A hidden field is invisible to templates: reaching it fails exactly like
// reaching a field that does not exist.  The type table of each record is
// built once (a function-local static) and never changes afterwards.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tmpl {

enum class Kind : std::uint8_t { Nil, Int, Bool, Text, List, Record };

struct TypeInfo;

struct FieldInfo {
    std::string_view name;
    bool hidden = false;
    const TypeInfo* type = nullptr;
    std::size_t offset = 0;  // byte offset of the member inside the record
};

struct TypeInfo {
    Kind kind = Kind::Nil;
    std::string_view name;  // record type name, for error messages
    // lists
    std::size_t (*size)(const void*) = nullptr;
    const void* (*at)(const void*, std::size_t) = nullptr;
    const TypeInfo* elem = nullptr;
    // records
    const FieldInfo* fields = nullptr;
    std::size_t nfields = 0;
};

template <class T>
struct Describe;  // specialise for every record type

template <class T, class M>
struct FieldDef {
    const char* name;
    M T::*ptr;
    bool hidden;
};

template <class T, class M>
constexpr FieldDef<T, M> field(const char* name, M T::*ptr) {
    return {name, ptr, false};
}
template <class T, class M>
constexpr FieldDef<T, M> hidden(const char* name, M T::*ptr) {
    return {name, ptr, true};
}

template <class T>
const TypeInfo* typeOf();

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct ListOps {
    static std::size_t size(const void* p) { return static_cast<const T*>(p)->size(); }
    static const void* at(const void* p, std::size_t i) { return &(*static_cast<const T*>(p))[i]; }
};

template <class T, class Tuple, std::size_t... I>
std::array<FieldInfo, sizeof...(I)> buildFields(const Tuple& defs, std::index_sequence<I...>) {
    static const T probe{};
    const char* base = reinterpret_cast<const char*>(&probe);
    auto one = [&](const auto& d) {
        using M = std::remove_cvref_t<decltype(probe.*(d.ptr))>;
        return FieldInfo{d.name, d.hidden, typeOf<M>(),
                         static_cast<std::size_t>(reinterpret_cast<const char*>(&(probe.*(d.ptr))) - base)};
    };
    return {one(std::get<I>(defs))...};
}

}  // namespace detail

template <class T>
const TypeInfo* typeOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::int64_t>) {
        static const TypeInfo t{Kind::Int, "int"};
        return &t;
    } else if constexpr (std::is_same_v<U, bool>) {
        static const TypeInfo t{Kind::Bool, "bool"};
        return &t;
    } else if constexpr (std::is_same_v<U, std::string>) {
        static const TypeInfo t{Kind::Text, "string"};
        return &t;
    } else if constexpr (detail::IsVector<U>::value) {
        static const TypeInfo t{Kind::List, "list", &detail::ListOps<U>::size, &detail::ListOps<U>::at,
                                typeOf<typename U::value_type>()};
        return &t;
    } else {
        constexpr auto& defs = Describe<U>::fields;
        constexpr std::size_t n = std::tuple_size_v<std::remove_cvref_t<decltype(defs)>>;
        static const auto fields = detail::buildFields<U>(defs, std::make_index_sequence<n>{});
        static const TypeInfo t{Kind::Record, "record", nullptr, nullptr, nullptr, fields.data(), n};
        return &t;
    }
}

// A view of one value.  Scalars are copied in; texts, lists and records point
// at the caller's objects, which must outlive the execution.
class Value {
public:
    Value() = default;

    static Value ofInt(std::int64_t v) {
        Value x;
        x.kind_ = Kind::Int;
        x.i_ = v;
        return x;
    }
    static Value ofBool(bool v) {
        Value x;
        x.kind_ = Kind::Bool;
        x.i_ = v ? 1 : 0;
        return x;
    }
    static Value ofText(std::string_view v) {
        Value x;
        x.kind_ = Kind::Text;
        x.s_ = v;
        return x;
    }
    // A value of a described type at address p.
    static Value of(const TypeInfo* type, const void* p) {
        switch (type->kind) {
            case Kind::Int: return ofInt(*static_cast<const std::int64_t*>(p));
            case Kind::Bool: return ofBool(*static_cast<const bool*>(p));
            case Kind::Text: return ofText(*static_cast<const std::string*>(p));
            default: break;
        }
        Value x;
        x.kind_ = type->kind;
        x.type_ = type;
        x.p_ = p;
        return x;
    }

    Kind kind() const { return kind_; }
    const TypeInfo* type() const { return type_; }
    std::int64_t asInt() const { return i_; }
    bool asBool() const { return i_ != 0; }
    std::string_view asText() const { return s_; }
    // lists and records: the object viewed
    const void* ptr() const { return p_; }

    // lists
    std::size_t size() const { return kind_ == Kind::List ? type_->size(p_) : 0; }
    Value at(std::size_t i) const { return of(type_->elem, type_->at(p_, i)); }

    // records: the visible field of that name, or nullptr when absent or hidden
    const FieldInfo* findField(std::string_view name) const {
        if (kind_ != Kind::Record) return nullptr;
        for (std::size_t k = 0; k < type_->nfields; ++k) {
            const FieldInfo& f = type_->fields[k];
            if (f.name == name) return f.hidden ? nullptr : &f;
        }
        return nullptr;
    }
    Value field(const FieldInfo& f) const {
        return of(f.type, static_cast<const char*>(p_) + f.offset);
    }

    // false, 0, the empty text, the empty list and nil are falsy
    bool truthy() const {
        switch (kind_) {
            case Kind::Nil: return false;
            case Kind::Int:
            case Kind::Bool: return i_ != 0;
            case Kind::Text: return !s_.empty();
            case Kind::List: return size() != 0;
            case Kind::Record: return true;
        }
        return false;
    }

private:
    Kind kind_ = Kind::Nil;
    const TypeInfo* type_ = nullptr;
    const void* p_ = nullptr;
    std::int64_t i_ = 0;
    std::string_view s_;
};

template <class T>
Value value(const T& v) {
    return Value::of(typeOf<T>(), &v);
}

}  // namespace tmpl
