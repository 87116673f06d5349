// Ped looks: stored in the record of the player id, applied to his ped when it exists.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "handler_host.h"
#include "handlers/ped_look.h"

namespace {

constexpr uint64_t kEntityExists = 0x7239B21A38F536BA;
constexpr uint64_t kComponent = 0x262B14F48D29DE80;
constexpr uint64_t kHeadBlend = 0x9414E18B9434C2FE;
constexpr uint64_t kEyeColour = 0x50B56988B170AFDF;
constexpr uint64_t kOverlay = 0x48F44967FA05CC1E;
constexpr uint64_t kOverlayColour = 0x497BF74A7B9CB952;
constexpr uint64_t kHairColour = 0x4CFFC65454C93A49;
constexpr uint64_t kFaceFeature = 0x71A5C1DBA060049E;
constexpr uint64_t kProp = 0x93376B65A266EB5F;

// Each call writes its part into the player's record and also applies it when a ped exists. A ped
// made later gets the whole look from that record through ApplyPedAppearance, so these tests check
// the record and the ped separately.
class PedLookHandlers : public HandlerHost {
protected:
    // The look natives of the last run, without the existence tests before them.
    std::vector<gamehost::RecordedCall> LookCalls() const {
        std::vector<gamehost::RecordedCall> found;
        for (const gamehost::RecordedCall& call : Calls()) {
            if (call.hash != kEntityExists) found.push_back(call);
        }
        return found;
    }
};

TEST_F(PedLookHandlers, EachPartIsStoredAndAppliedToTheRemotePed) {
    const int32_t ped = AddRemotePed(5);
    // One reference serves the whole test, because each delivery changes the look of the same ped.
    const gamehost::PedLook& look = Entity(ped).look;
    ASSERT_TRUE(Deliver(rpc::SetPedComponentVariation{5, 10, 4, 2, 1}));
    EXPECT_EQ(look.components.at(10), (std::array<int32_t, 3>{4, 2, 1}));
    EXPECT_EQ(ClientPlayers[5].components[10].drawable, 4);
    EXPECT_EQ(ClientPlayers[5].components[10].palette, 1);

    ASSERT_TRUE(Deliver(rpc::SetPedProp{5, 2, 7, 3}));
    // After the ped come the three values as sent, and then a 1 that the handler adds itself.
    EXPECT_EQ(IntArgs(LookCalls().at(0)), (std::vector<int32_t>{ped, 2, 7, 3, 1}));
    EXPECT_EQ(look.props.at(2), (std::array<int32_t, 2>{7, 3}));
    EXPECT_EQ(ClientPlayers[5].props[2].texture, 3);

    ASSERT_TRUE(Deliver(rpc::SetPedHeadBlend{5, 1, 2, 3, 4, 5, 6, 0.25f, 0.5f, 0.75f}));
    const gamehost::RecordedCall blend = LookCalls().at(0);
    EXPECT_EQ(blend.hash, kHeadBlend);
    // The ped, six shapes, three mixes and a final 0 make 11 arguments. The shapes are therefore 1
    // to 6 and the mixes 7 to 9.
    ASSERT_EQ(blend.args.size(), 11u);
    EXPECT_EQ(blend.intArg(1), 1);
    EXPECT_EQ(blend.intArg(6), 6);
    EXPECT_FLOAT_EQ(blend.floatArg(7), 0.25f);
    EXPECT_FLOAT_EQ(blend.floatArg(9), 0.75f);
    EXPECT_EQ(blend.intArg(10), 0);
    EXPECT_EQ(look.headBlendShapes, (std::array<int32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_FLOAT_EQ(look.headBlendMix[1], 0.5f);
    EXPECT_FLOAT_EQ(ClientPlayers[5].headBlend.skinMix, 0.5f);

    ASSERT_TRUE(Deliver(rpc::SetPedEyeColor{5, 9}));
    EXPECT_EQ(look.eyeColour, 9);
    ASSERT_TRUE(Deliver(rpc::SetPedHairColor{5, 11, 12}));
    EXPECT_EQ(look.hairColour, 11);
    EXPECT_EQ(look.hairHighlight, 12);
    EXPECT_EQ(ClientPlayers[5].hairHighlight, 12);

    // 19 is the last valid feature, since 20 is refused below.
    ASSERT_TRUE(Deliver(rpc::SetPedFaceFeature{5, 19, -0.5f}));
    EXPECT_FLOAT_EQ(look.faceFeatures.at(19), -0.5f);
    EXPECT_FLOAT_EQ(ClientPlayers[5].faceFeatures[19], -0.5f);
}

TEST_F(PedLookHandlers, AnOverlayAndItsColourKeepEachOthersFieldsAndReachALaterPed) {
    ASSERT_TRUE(Deliver(rpc::SetPedHeadOverlay{6, 4, 3, 0.8f}));
    // Both calls write to the same overlay record, each only its own fields. If the second reset
    // the record, index 3 and opacity 0.8 would be lost before a ped exists to show them.
    ASSERT_TRUE(Deliver(rpc::SetPedHeadOverlayColor{6, 4, 1, 20, 21}));
    // No ped yet: only the existence test.
    EXPECT_EQ(Hashes(), std::vector<uint64_t>{kEntityExists});
    const HeadOverlay& overlay = ClientPlayers[6].headOverlays[4];
    EXPECT_EQ(overlay.index, 3);
    EXPECT_FLOAT_EQ(overlay.opacity, 0.8f);
    EXPECT_EQ(overlay.colorType, 1);
    EXPECT_EQ(overlay.color, 20);
    EXPECT_EQ(overlay.secondColor, 21);

    const int32_t ped = AddRemotePed(6);
    // ApplyPedAppearance is called directly and not through a delivery, so its natives are picked
    // out of the full list by remembering where that list ended.
    const size_t before = Host().calls().size();
    ApplyPedAppearance(6);
    const gamehost::HeadOverlay& applied = Entity(ped).look.overlays.at(4);
    EXPECT_EQ(applied.index, 3);
    EXPECT_FLOAT_EQ(applied.opacity, 0.8f);
    EXPECT_EQ(applied.colorType, 1);
    EXPECT_EQ(applied.secondColor, 21);
    std::vector<uint64_t> looks;
    std::vector<gamehost::RecordedCall> overlays, colours;
    for (size_t n = before; n < Host().calls().size(); ++n) {
        const gamehost::RecordedCall& call = Host().calls()[n];
        if (call.hash == kEntityExists) continue;
        EXPECT_EQ(call.intArg(0), ped);
        looks.push_back(call.hash);
        if (call.hash == kOverlay) overlays.push_back(call);
        if (call.hash == kOverlayColour) colours.push_back(call);
    }
    // The whole look takes 11 components, head blend, eye colour, 12 pairs of overlay and colour,
    // hair, 20 features and 3 props, 61 calls in all. Every slot is sent, including those the
    // server never set.
    std::vector<uint64_t> expected(11, kComponent);
    expected.push_back(kHeadBlend);
    expected.push_back(kEyeColour);
    for (int n = 0; n < 12; ++n) {
        expected.push_back(kOverlay);
        expected.push_back(kOverlayColour);
    }
    expected.push_back(kHairColour);
    expected.insert(expected.end(), 20, kFaceFeature);
    expected.insert(expected.end(), 3, kProp);
    EXPECT_EQ(looks, expected);
    ASSERT_EQ(overlays.size(), 12u);
    // Overlays are applied in the order of their index, so entry 4 of the filtered list is overlay
    // 4.
    EXPECT_EQ(overlays[4].intArg(2), 3);
    EXPECT_FLOAT_EQ(overlays[4].floatArg(3), 0.8f);
    EXPECT_EQ(colours[4].intArg(3), 20);
    EXPECT_EQ(colours[4].intArg(4), 21);
    // An overlay without a stored value goes out as -1, not 0, because 0 would be an index like
    // any other.
    EXPECT_EQ(overlays[5].intArg(2), -1);  // never set
}

// The local player goes through the same record and handler as the others; only the ped it reaches
// differs.
TEST_F(PedLookHandlers, TheLocalPlayersIdChangesTheLocalPed) {
    ASSERT_TRUE(Deliver(rpc::SetPedComponentVariation{kLocalId, 2, 5, 0, 0}));
    EXPECT_EQ(LocalPed().look.components.at(2)[0], 5);
    EXPECT_EQ(ClientPlayers[kLocalId].components[2].drawable, 5);
}

TEST_F(PedLookHandlers, AnIndexOutsideItsArrayStoresAndCallsNothing) {
    AddRemotePed(5);
    // Each index is the first one past its array, or -1: there are 11 components, 12 overlays, 20
    // features and 3 props. Player 5 has a ped, so the cases that name him are refused for the
    // index alone.
    ExpectNoNatives({
        Refused("component 11", rpc::SetPedComponentVariation{5, 11, 1, 1, 1}),
        Refused("component -1", rpc::SetPedComponentVariation{5, -1, 1, 1, 1}),
        Refused("overlay 12", rpc::SetPedHeadOverlay{5, 12, 1, 1.0f}),
        Refused("overlay colour -1", rpc::SetPedHeadOverlayColor{5, -1, 1, 1, 1}),
        Refused("feature 20", rpc::SetPedFaceFeature{5, 20, 1.0f}),
        Refused("prop 3", rpc::SetPedProp{5, 3, 1, 1}),
        Refused("player 150", rpc::SetPedEyeColor{150, 1}),
        Refused("player -1", rpc::SetPedHeadBlend{-1}),
        Refused("hair of player 150", rpc::SetPedHairColor{150, 1, 1}),
    });
    // A new record supplies the default values. The last valid component and overlay are compared
    // with it, so a bad index that was clamped to the end and stored there would be noticed.
    const ClientPlayer fresh;
    EXPECT_EQ(ClientPlayers[5].components[10].drawable, fresh.components[10].drawable);
    EXPECT_EQ(ClientPlayers[5].headOverlays[11].index, fresh.headOverlays[11].index);
}

}  // namespace
