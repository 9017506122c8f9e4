// Short forms for parameter lists in the method tables.
#pragma once

#include "demoserver/rpc_dispatcher.h"

namespace demo::params {

// Each helper pairs a parameter name with one ParamKind, so method tables can write
// Int("ObjectID") instead of a braced ParamSpec. Obj maps to ParamKind::Object and Any to
// ParamKind::Json.
inline ParamSpec Int(const char* name)
{
    return {name, ParamKind::Integer};
}
inline ParamSpec Bool(const char* name)
{
    return {name, ParamKind::Boolean};
}
inline ParamSpec Float(const char* name)
{
    return {name, ParamKind::Float};
}
inline ParamSpec Str(const char* name)
{
    return {name, ParamKind::String};
}
inline ParamSpec Var(const char* name)
{
    return {name, ParamKind::Variant};
}
inline ParamSpec Arr(const char* name)
{
    return {name, ParamKind::Array};
}
inline ParamSpec Obj(const char* name)
{
    return {name, ParamKind::Object};
}
inline ParamSpec Any(const char* name)
{
    return {name, ParamKind::Json};
}

} // namespace demo::params
