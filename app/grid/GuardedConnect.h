// Signal connections whose handler runs guarded: whatever it throws ends in the error box of
// the dialogs handed in, and the program goes on.
#pragma once

#include "grid/GridDialogs.h"

#include <QObject>

#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace GuardedSlot {

// The parameters a handler takes: a member function's, or a callable's call operator's.
template<typename F>
struct Parameters;
template<typename R, typename C, typename... A>
struct Parameters<R (C::*)(A...)>
{
    using Tuple = std::tuple<A...>;
};
template<typename R, typename C, typename... A>
struct Parameters<R (C::*)(A...) const>
{
    using Tuple = std::tuple<A...>;
};
template<typename F>
auto callOperatorOf()
{
    if constexpr (std::is_member_function_pointer_v<F>)
        return F {};
    else
        return &F::operator();
}
template<typename F>
using ParametersOf = typename Parameters<decltype(callOperatorOf<F>())>::Tuple;

// A slot with exactly the handler's parameters, so that Qt passes it as many of the signal's
// arguments as it takes.
template<typename Context, typename Handler, typename... A>
auto make(Context *context, GridDialogs *dialogs, Handler handler, std::tuple<A...> *)
{
    return [context, dialogs, handler](A... arguments) {
        dialogs->guarded([&] {
            if constexpr (std::is_member_function_pointer_v<Handler>)
                std::invoke(handler, context, std::forward<A>(arguments)...);
            else
                std::invoke(handler, std::forward<A>(arguments)...);
        });
    };
}

} // namespace GuardedSlot

// Connects a signal to a handler that runs guarded by dialogs: a member function of context or
// a lambda, taking the signal's arguments or fewer of them.
template<typename Sender, typename Signal, typename Context, typename Handler>
QMetaObject::Connection connectGuarded(Sender *sender, Signal signal, Context *context,
                                       GridDialogs *dialogs, Handler handler)
{
    return QObject::connect(
            sender, signal, context,
            GuardedSlot::make(context, dialogs, handler,
                              static_cast<GuardedSlot::ParametersOf<Handler> *>(nullptr)));
}
