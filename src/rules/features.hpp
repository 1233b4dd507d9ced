// The rule store: every rule of the level as one shared record, and the indexes over them.
#pragma once

#include "host/object.hpp"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rg {

// A condition word ("lonely", "not on", "never"; OR groups carry "(" and ")") and its
// parameters.
struct Condition {
    std::string word;
    std::vector<std::string> params;
};
using CondList = std::vector<Condition>;

struct Rule {
    std::array<std::string, 3> triple; // target, verb, effect
    CondList conds;
    std::vector<std::vector<ObjectId>> ids; // one id list per word that spelled the rule
    std::vector<std::string> tags;          // "base", "mimic"
};
// Every table holds the same record objects: a change to one is seen through all of them.
using RulePtr = std::shared_ptr<Rule>;

struct FeatureState {
    std::vector<RulePtr> features;
    std::unordered_map<std::string, std::vector<RulePtr>> featureindex;
    std::unordered_map<std::string, std::vector<RulePtr>> condfeatureindex;
    std::vector<RulePtr> visualfeatures; // separate copies, conditions as spelled
    std::map<std::string, std::map<int, std::vector<RulePtr>>> notfeatures;
    std::vector<RulePtr> groupfeatures;
};
extern FeatureState g_features;

// Stores an always-on rule: tagged "base", indexed under its target, verb and effect.
void addbaserule(const std::string& target, const std::string& verb, const std::string& effect,
                 const CondList& conds = {});

} // namespace rg
