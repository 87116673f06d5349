// Attaching one entity to another: the block stored in the entity's record and the call to
// every client; what is refused; and attachments that end with their target.

#include "join.h"
#include "rpc_catalogue.h"
#include "script_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Runs AttachEntityToEntity from Lua and follows each call to three places: the Attachment block
// in the pool record, the AttachToEntity call in Sent(), and the trace in the log. The fixture
// joins player 0 and marks object 3, vehicle 2, pickup 1 and blip 0 as used directly in their
// pools. That sends nothing, so the tests can index Sent() from 0. Later tests free entities
// through the script's Remove functions and replay the surviving attachments with
// SendAttachmentsToPlayer.
class AttachmentTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        AddJoinedPlayer(0, "Ann");
        objectPool[3].used = true;
        vehiclePool[2].used = true;
        pickupPool[1].used = true;
        blipPool[0].used = true;
    }
};

TEST_F(AttachmentTest, TheBlockIsStoredAndEveryClientTold) {
    // After the two kind and id pairs come intParam1, the offset, the rotation, flag1, flag2,
    // intParam2 and flag3, fifteen arguments in all. The kind words match in any case: 'PLAYER' is
    // stored as kind 0.
    EXPECT_EQ(EvalLua("AttachEntityToEntity('object', 3, 'PLAYER', 0, 0, 0, 0, 1, 0, 0, 90, false, true, 2, false)"),
              "true");
    // A reference into the pool, so the checks after the second call read the replaced block
    // through the same name.
    const Attachment& block = objectPool[3].attachment;
    EXPECT_EQ(block.targetId, 0);
    EXPECT_EQ(block.targetKind, 0);
    EXPECT_EQ(block.offset.z, 1.0f);
    EXPECT_EQ(block.rotation.z, 90.0f);
    EXPECT_TRUE(block.flag2);
    EXPECT_EQ(block.intParam2, 2);
    // Comparing the whole list also proves that exactly one call went out, and the fatal assertion
    // guards the Sent()[0] reads below.
    ASSERT_EQ(SentNamesAndTargets(), Names{"AttachToEntity all"});
    EXPECT_EQ(Sent()[0].reliability, net::RELIABLE_ORDERED);
    EXPECT_EQ(Sent()[0].priority, net::HIGH_PRIORITY);
    const auto call = Sent()[0].As<rpc::AttachToEntity>();
    EXPECT_EQ(call.kind, 2);
    EXPECT_EQ(call.id, 3);
    EXPECT_EQ(call.targetKind, 0);
    EXPECT_EQ(call.targetId, 0);
    EXPECT_EQ(call.intParam1, 0);
    EXPECT_EQ(call.offsetX, 0.0f);
    EXPECT_EQ(call.offsetZ, 1.0f);
    EXPECT_EQ(call.rotationZ, 90.0f);
    EXPECT_FALSE(call.flag1);
    EXPECT_TRUE(call.flag2);
    EXPECT_EQ(call.intParam2, 2);
    EXPECT_FALSE(call.flag3);

    // A second attachment replaces the first whole; the target need not exist.
    EXPECT_EQ(EvalLua("AttachEntityToEntity('Object', 3, 'vehicle', 50, 7, 1, 2, 3, 4, 5, 6, 1, nil, 9, true)"),
              "true");
    // Vehicle 50 was never marked as used, yet it is stored as the target; only the first entity
    // has to be in use.
    EXPECT_EQ(block.targetId, 50);
    EXPECT_EQ(block.targetKind, 1);
    EXPECT_EQ(block.intParam1, 7);
    EXPECT_EQ(block.offset.x, 1.0f);
    EXPECT_EQ(block.rotation.x, 4.0f);
    EXPECT_TRUE(block.flag1);
    // The first call left this flag true and nil now reads as false, so nothing of the old block
    // survives. The 1 passed for flag1 reads as true.
    EXPECT_FALSE(block.flag2);
    EXPECT_EQ(block.intParam2, 9);
    EXPECT_TRUE(block.flag3);
}

TEST_F(AttachmentTest, EveryKindThatCanBeAttachedStoresInItsOwnRecord) {
    playerPool[6].used = true;  // a slot that has not joined passes the slot test
    struct Case {
        const char* word;
        int32_t id;
        int32_t kind;
        // Points at the record itself, so it shows what the call stored even though the table is
        // built beforehand.
        const Attachment* block;
    };
    const Case cases[] = {
        {"player", 6, 0, &playerPool[6].attachment},
        {"vehicle", 2, 1, &vehiclePool[2].attachment},
        {"pickup", 1, 4, &pickupPool[1].attachment},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(EvalLua("AttachEntityToEntity('" + std::string(c.word) + "', " + std::to_string(c.id) +
                          ", 'checkpoint', 4, 0, 0, 0, 0, 0, 0, 0, false, false, 0, false)"),
                  "true");
        EXPECT_EQ(c.block->targetKind, 5);
        EXPECT_EQ(c.block->targetId, 4);
        // Each row appends one call, so the last one sent belongs to this row.
        EXPECT_EQ(Sent().back().As<rpc::AttachToEntity>().kind, c.kind);
    }
}

// Each row names the two entities; the loop adds the eleven remaining arguments, which are the
// same for every row.
TEST_F(AttachmentTest, RefusedAttachmentsStoreAndSendNothing) {
    struct Case {
        const char* arguments;
        // One 'w' stands for one expected warning.
        const char* warnings;  // on standard output
        const char* line;      // the trace line after the call's own, or empty
    };
    const std::string warning = "Warning: Invalid ENUM was attempted to be coverted.";
    // Both kind words are converted before either is judged: 'car' with 'boat' warns twice, but
    // only the first entity is traced. An entity that is not in use is refused with no line of its
    // own. A refused kind is traced in lower case, so 'Checkpoint' appears as checkpoint.
    const Case cases[] = {
        {"'blip', 0, 'vehicle', 2", "", "AttachToEntity() called with invalid first entity blip"},
        {"'Checkpoint', 0, 'vehicle', 2", "", "AttachToEntity() called with invalid first entity checkpoint"},
        {"'car', 2, 'vehicle', 2", "w", "AttachToEntity() called with invalid first entity car"},
        {"'car', 2, 'boat', 2", "ww", "AttachToEntity() called with invalid first entity car"},
        {"'vehicle', 5, 'object', 3", "", ""},  // a free vehicle
        {"'object', 400, 'object', 3", "", ""},
        {"'player', 9, 'object', 3", "", ""},
        {"'vehicle', 2, 'boat', 1", "w", "AttachToEntity() called with invalid second entity boat"},
        {"'vehicle', 2, 'Vehicle', 2", "", "AttachToEntity() cannot attach an entity to itself"},
        // A target id beyond 32 bits would land on the entity itself.
        {"'vehicle', 2, 'vehicle', 2^32 + 2", "", "AttachToEntity() cannot attach an entity to itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // The log is compared whole below, so lines from the previous row must be gone.
        ClearLog();
        // Googletest allows one capture of standard output at a time. The checks before
        // GetCapturedStdout() are non-fatal, so each row reaches it and ends its capture before
        // the next begins.
        testing::internal::CaptureStdout();
        EXPECT_EQ(EvalLua(std::string("AttachEntityToEntity(") + c.arguments +
                          ", 0, 0, 0, 0, 0, 0, 0, false, false, 0, false)"),
                  "false");
        std::string expectedWarnings;
        // Repeats the text with nothing between, so "ww" expects two warnings run together on one
        // line.
        for (const char* w = c.warnings; *w != '\0'; ++w) expectedWarnings += warning;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expectedWarnings);
        // The four arguments of the row and the eleven added ones make 15. The space at the end
        // belongs to the line.
        Names expectedLines{"[Debug] AttachToEntity() was called with 15 arguments "};
        if (*c.line != '\0') expectedLines.push_back(std::string("[Debug] ") + c.line);
        EXPECT_EQ(LogLines(), expectedLines);
    }
    EXPECT_TRUE(Sent().empty());
    // Vehicle 2 is in use and was the first entity in three refused rows, so an empty block shows
    // that the refusal comes before the store.
    EXPECT_FALSE(vehiclePool[2].attachment.IsPresent());
    EXPECT_FALSE(vehiclePool[5].attachment.IsPresent());
}

TEST_F(AttachmentTest, RemovingAnEntityEndsItsAttachmentAndEveryAttachmentToIt) {
    // Builds a pair attached to each other, vehicle 2 and object 3, and a chain from player 0 to
    // pickup 1 to blip 0. A blip cannot be attached, but it can be a target.
    Run("AttachEntityToEntity('vehicle', 2, 'object', 3, 0, 0, 0, 0, 0, 0, 0, false, false, 0, false)\n"
        "AttachEntityToEntity('object', 3, 'vehicle', 2, 0, 0, 0, 0, 0, 0, 0, false, false, 0, false)\n"
        "AttachEntityToEntity('pickup', 1, 'blip', 0, 0, 0, 0, 0, 0, 0, 0, false, false, 0, false)\n"
        "AttachEntityToEntity('player', 0, 'pickup', 1, 0, 0, 0, 0, 0, 0, 0, false, false, 0, false)");
    Run("RemoveVehicle(2)");
    EXPECT_FALSE(vehiclePool[2].attachment.IsPresent());
    EXPECT_EQ(vehiclePool[2].attachment.targetKind, -1);
    // Object 3 itself stays; its block is cleared because it named the removed vehicle as target.
    EXPECT_FALSE(objectPool[3].attachment.IsPresent());
    EXPECT_TRUE(pickupPool[1].attachment.IsPresent());
    Run("RemoveBlip(0)");
    EXPECT_FALSE(pickupPool[1].attachment.IsPresent());
    // Only attachments directly to the removed entity end. The player hangs on the pickup, which
    // still exists, so the link survives until the pickup goes too.
    EXPECT_TRUE(playerPool[0].attachment.IsPresent());
    Run("RemovePickup(1)");
    EXPECT_FALSE(playerPool[0].attachment.IsPresent());

    // A newcomer is sent no attachment to what is gone.
    AddJoinedPlayer(9, "Late");
    // Counted after the join, so only what SendAttachmentsToPlayer() adds could change the size.
    const size_t from = Sent().size();
    SendAttachmentsToPlayer(9);
    EXPECT_EQ(Sent().size(), from);
}

TEST_F(AttachmentTest, ANewcomerGetsTheSameCall) {
    Run("AttachEntityToEntity('object', 3, 'player', 0, 1, 0, 0, 1, 0, 0, 90, false, true, 2, false)");
    AddJoinedPlayer(9, "Late");
    SendAttachmentsToPlayer(9);
    ASSERT_EQ(SentNamesAndTargets(), (Names{"AttachToEntity all", "AttachToEntity 9"}));
    // The replay is built from the stored block, and its bytes must equal those of the first
    // broadcast.
    EXPECT_EQ(Sent()[0].payload, Sent()[1].payload);
}

}  // namespace
