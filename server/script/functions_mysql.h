#pragma once
// The gamemode's one database connection: ConnectToMySQL opens it (replacing the one before),
// SendQueryToMySQL runs a statement on it and DisconnectFromMySQL closes it.

struct lua_State;

// ConnectToMySQL(host, user, password): closes the current connection, if any, and opens a new
// one, which stays current also when it failed. Returns whether it connected.
int ConnectToMySQL(lua_State* L);
// DisconnectFromMySQL(): closes the current connection; from then on there is none.
int DisconnectFromMySQL(lua_State* L);
// SendQueryToMySQL(sql): the rows as a table indexed from 1, each row a table of column name to
// value text (an SQL NULL is left out). An empty table when there is no result, no connection
// or the statement failed.
int SendQuery(lua_State* L);
