#include "board/sql.h"

#include <exception>
#include <iostream>

void InTransaction(SqlDatabase& database, const std::function<void(SqlSession&)>& use) {
    database.Use([&use](SqlSession& session) {
        session.Run(session.Begin(), {});
        try {
            use(session);
            session.Run("COMMIT", {});
        } catch (...) {
            try {
                session.Run("ROLLBACK", {});
            } catch (const std::exception& lost) {
                // The connection is gone with the transaction; the first error is the one the
                // request answers with, this one goes to the log.
                std::cerr << "tovalinn-board: a transaction could not be rolled back: "
                          << lost.what() << "\n";
            }
            throw;
        }
    });
}
