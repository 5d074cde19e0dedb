#pragma once

// The connection the calling thread serves its request on
// (head_keeping_server.hpp), for routes that act on the connection itself
// instead of answering. Outside a request they do nothing.

#include <cstddef>

namespace stand_in {

// The request's place on its connection: 1 for the first the connection
// carried, 2 for the next one the client sent on it, and so on.
std::size_t request_place_on_connection();

// Closes the connection without an answer: what the handler then writes
// goes nowhere, and the connection ends once the handler returns.
void drop_current_connection();

// Waits until the client has closed the connection (or it failed).
void wait_for_client_to_close();

}  // namespace stand_in
