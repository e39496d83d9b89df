#include "board/sql.h"

#include <exception>

void InTransaction(SqlDatabase& database, const std::function<void(SqlSession&)>& use) {
    database.Use([&use](SqlSession& session) {
        session.Run(session.Begin(), {});
        try {
            use(session);
            session.Run("COMMIT", {});
        } catch (...) {
            try {
                session.Run("ROLLBACK", {});
            } catch (const std::exception&) {
                // The connection is gone with the transaction; the first error is the one to say.
            }
            throw;
        }
    });
}
